import { beforeEach, describe, expect, it, vi } from 'vitest';
import { failures, secrets } from '../testing/fake-secrets';
import { resetFakes } from '../testing/reset';
import { initTokenStore, loadToken, storeToken, TOKEN_KEY, tokenWritesSettled } from './token-store';

vi.mock('../native/secrets', () => import('../testing/fake-secrets'));

beforeEach(resetFakes);

describe('token store', () => {
  it('starts from the credential store, and reads nothing before', async () => {
    secrets.set(TOKEN_KEY, 'tok');
    expect(loadToken()).toBeNull();
    await initTokenStore();
    expect(loadToken()).toBe('tok');
  });

  it('moves a token left in local storage into the credential store', async () => {
    localStorage.setItem(TOKEN_KEY, 'legacy');
    await initTokenStore();
    await tokenWritesSettled();
    expect(loadToken()).toBe('legacy');
    expect(secrets.get(TOKEN_KEY)).toBe('legacy');
    expect(localStorage.getItem(TOKEN_KEY)).toBeNull();
  });

  it('prefers the credential store and drops the local copy at the next change', async () => {
    secrets.set(TOKEN_KEY, 'kept');
    localStorage.setItem(TOKEN_KEY, 'legacy');
    await initTokenStore();
    expect(loadToken()).toBe('kept');
    storeToken(null);
    await tokenWritesSettled();
    expect([loadToken(), secrets.has(TOKEN_KEY), localStorage.getItem(TOKEN_KEY)]).toEqual([null, false, null]);
  });

  it('takes the token out of local storage even when the move fails, using it for this run', async () => {
    localStorage.setItem(TOKEN_KEY, 'legacy');
    failures.set = true;
    await initTokenStore();
    await tokenWritesSettled();
    expect(loadToken()).toBe('legacy');
    expect(localStorage.getItem(TOKEN_KEY)).toBeNull();
  });

  it('has no token when the credential store fails to read', async () => {
    secrets.set(TOKEN_KEY, 'tok');
    failures.get = true;
    await initTokenStore();
    expect(loadToken()).toBeNull();
  });

  it('changes the in-memory copy at once even when the credential store refuses', async () => {
    await initTokenStore();
    failures.set = failures.delete = true;
    storeToken('a');
    expect(loadToken()).toBe('a');
    storeToken('');
    expect(loadToken()).toBeNull();
    await expect(tokenWritesSettled()).resolves.toBeUndefined();
  });

  it('writes the credential store in call order, and never to local storage', async () => {
    await initTokenStore();
    storeToken('a');
    storeToken(null);
    storeToken('b');
    await tokenWritesSettled();
    expect(secrets.get(TOKEN_KEY)).toBe('b');
    expect(localStorage.length).toBe(0);
  });

  it('lets a change made during the start-up read stand', async () => {
    secrets.set(TOKEN_KEY, 'old');
    const reading = initTokenStore();
    storeToken(null);
    await reading;
    expect(loadToken()).toBeNull();
  });
});
