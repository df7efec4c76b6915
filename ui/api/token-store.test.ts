import { beforeEach, describe, expect, it, vi } from 'vitest';
import { failures, holdSecrets, secrets } from '../testing/fake-secrets';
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

  it('keeps a legacy token in local storage until the credential store confirms the move', async () => {
    localStorage.setItem(TOKEN_KEY, 'legacy');
    const release = holdSecrets('set');
    await initTokenStore();
    expect(loadToken()).toBe('legacy');
    expect(localStorage.getItem(TOKEN_KEY)).toBe('legacy');
    release();
    await tokenWritesSettled();
    expect([secrets.get(TOKEN_KEY), localStorage.getItem(TOKEN_KEY)]).toEqual(['legacy', null]);
  });

  it('leaves a legacy token where it was when the move fails, using it for this run', async () => {
    localStorage.setItem(TOKEN_KEY, 'legacy');
    failures.set = true;
    await initTokenStore();
    await tokenWritesSettled();
    expect(loadToken()).toBe('legacy');
    expect(localStorage.getItem(TOKEN_KEY)).toBe('legacy');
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

  it('lets a change made before the start-up read began stand', async () => {
    secrets.set(TOKEN_KEY, 'old');
    storeToken('new');
    await initTokenStore();
    expect(loadToken()).toBe('new');
  });

  it('lets a change made during the start-up read stand', async () => {
    secrets.set(TOKEN_KEY, 'old');
    const reading = initTokenStore();
    storeToken(null);
    await reading;
    expect(loadToken()).toBeNull();
  });
});

describe('the token store of a run', () => {
  it('starts reading the credential store when its module loads, before anyone asks', async () => {
    secrets.set(TOKEN_KEY, 'tok');
    vi.resetModules();
    const store = await import('./token-store');
    await vi.waitFor(() => expect(store.isTokenStoreReady()).toBe(true));
    expect(store.loadToken()).toBe('tok');
  });
});
