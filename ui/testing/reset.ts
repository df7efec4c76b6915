// Starts a test from a clean machine: empty local storage, no recorded requests, an empty
// credential store and a fresh token store over it that has read nothing yet, and no alert
// fired in this session.
import { forgetFiredAlerts } from '../alerts/fired-alerts';
import { activeTokenStore, createTokenStore } from '../api/token-store';
import { resetFakeHttp } from './fake-http';
import * as fakeSecrets from './fake-secrets';

export function resetFakes(): void {
  localStorage.clear();
  forgetFiredAlerts();
  resetFakeHttp();
  fakeSecrets.resetFakeSecrets();
  activeTokenStore.current = createTokenStore(fakeSecrets);
}
