// Starts a test from a clean machine: empty local storage, no recorded requests, an empty
// credential store and a token store that has read nothing yet.
import { resetTokenStoreForTests } from '../api/token-store';
import { resetFakeHttp } from './fake-http';
import { resetFakeSecrets } from './fake-secrets';

export function resetFakes(): void {
  localStorage.clear();
  resetFakeHttp();
  resetFakeSecrets();
  resetTokenStoreForTests();
}
