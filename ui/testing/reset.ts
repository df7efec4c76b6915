// Starts a test from a clean machine: empty local storage, no recorded requests, an empty
// credential store and a fresh token store over it that has read nothing yet.
import { activeTokenStore, createTokenStore } from '../api/token-store';
import { resetFakeHttp } from './fake-http';
import * as fakeSecrets from './fake-secrets';

export function resetFakes(): void {
  localStorage.clear();
  resetFakeHttp();
  fakeSecrets.resetFakeSecrets();
  activeTokenStore.current = createTokenStore(fakeSecrets);
}
