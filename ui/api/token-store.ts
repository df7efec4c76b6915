// The session token: kept in the OS credential store, with an in-memory copy for the run
// so that every request reads the current token at once. The token never stays in local
// storage: one found there (left by an older version) is moved into the credential store.
import * as nativeSecrets from '../native/secrets';
import { readStoredText, removeStored } from './stored-json';

export const TOKEN_KEY = 'orvane-app-desktop:token';

/** The credential-store operations the token store needs. */
export interface SecretBackend {
  getSecret(name: string): Promise<string | null>;
  setSecret(name: string, value: string): Promise<void>;
  deleteSecret(name: string): Promise<void>;
}

export interface TokenStore {
  /** Starts the first read from the credential store (once) and resolves when it is done. */
  ready(): Promise<void>;
  /** Whether the first read has finished, successfully or not. */
  isReady(): boolean;
  /** The current token, or null. Never throws. */
  load(): string | null;
  /** A non-empty token replaces the stored one; null or "" removes it. */
  store(token: string | null | undefined): void;
  /** Resolves once the credential-store writes queued so far are done. */
  writesSettled(): Promise<void>;
}

function forgetLegacyToken(): void {
  try {
    removeStored(TOKEN_KEY);
  } catch {
    // storage unavailable: nothing to remove
  }
}

/** A token store over a credential store; it reads nothing until ready() is first called. */
export function createTokenStore(secrets: SecretBackend): TokenStore {
  let memoryToken: string | null = null;
  let reading: Promise<void> | null = null;
  let readDone = false;
  // Set by store(): a change made before the first read answers wins over what it finds.
  let changed = false;
  // Credential-store writes run one after another, so the last change is the one kept.
  let writes: Promise<void> = Promise.resolve();

  const queueWrite = (write: () => Promise<void>) => {
    writes = writes.then(write).catch(() => undefined);
  };

  // A token left in local storage serves this run at once; its local copy goes only once
  // the credential store has confirmed the write, so a failed move loses nothing.
  const adoptLegacyToken = (): string | null => {
    const legacy = readStoredText(TOKEN_KEY);
    if (!legacy) return null;
    queueWrite(async () => {
      await secrets.setSecret(TOKEN_KEY, legacy);
      forgetLegacyToken();
    });
    return legacy;
  };

  const readFirst = async () => {
    let token: string | null;
    try {
      token = (await secrets.getSecret(TOKEN_KEY)) || null;
    } catch {
      return; // the store failed: no token for this run
    }
    if (changed) return; // signed in or out meanwhile: that change stands
    memoryToken = token ?? adoptLegacyToken();
  };

  return {
    ready() {
      reading ??= readFirst().finally(() => {
        readDone = true;
      });
      return reading;
    },
    isReady: () => readDone,
    load: () => memoryToken || null,
    // Any legacy copy in local storage is dropped too, so a removed token cannot come back
    // from there at the next start. Credential-store failures are ignored.
    store(token) {
      changed = true;
      memoryToken = token || null;
      forgetLegacyToken();
      const value = memoryToken;
      queueWrite(() => (value ? secrets.setSecret(TOKEN_KEY, value) : secrets.deleteSecret(TOKEN_KEY)));
    },
    writesSettled: () => writes,
  };
}

/**
 * The token store of this run. Its first read starts as soon as this module loads, when the
 * interface starts, so that it has usually answered before the first request needs it.
 * Starting over with a fresh store means replacing `current`.
 */
export const activeTokenStore: { current: TokenStore } = { current: createTokenStore(nativeSecrets) };
void activeTokenStore.current.ready();

/** Waits for the first read of the credential store (starting it if need be). */
export function initTokenStore(): Promise<void> {
  return activeTokenStore.current.ready();
}

export function isTokenStoreReady(): boolean {
  return activeTokenStore.current.isReady();
}

/** The current token, or null. Never throws. */
export function loadToken(): string | null {
  return activeTokenStore.current.load();
}

/**
 * A non-empty token replaces the stored one; null or "" removes it. The in-memory copy
 * changes at once; credential-store failures are ignored.
 */
export function storeToken(token: string | null | undefined): void {
  activeTokenStore.current.store(token);
}

/** Waits for the credential-store writes queued so far (tests, orderly shutdown). */
export function tokenWritesSettled(): Promise<void> {
  return activeTokenStore.current.writesSettled();
}
