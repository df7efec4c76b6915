// The session token: kept in the OS credential store, with an in-memory copy for the run
// so that every request reads the current token at once. The token never stays in local
// storage: one found there (left by an older version) is moved into the credential store.
import { deleteSecret, getSecret, setSecret } from '../native/secrets';
import { readStoredText, removeStored } from './stored-json';

export const TOKEN_KEY = 'orvane-app-desktop:token';

let memoryToken: string | null = null;
let ready: Promise<void> | null = null;
let initialised = false;
/** Bumped by storeToken, so a start-up read that answers later cannot undo a newer change. */
let changes = 0;
/** Credential-store writes run one after another, so the last change is the one kept. */
let writes: Promise<void> = Promise.resolve();

/** Fills the in-memory copy from the credential store; runs once, later calls share it. */
export function initTokenStore(): Promise<void> {
  ready ??= readInitialToken().finally(() => {
    initialised = true;
  });
  return ready;
}

export function isTokenStoreReady(): boolean {
  return initialised;
}

async function readInitialToken(): Promise<void> {
  const before = changes;
  let token: string | null;
  try {
    token = (await getSecret(TOKEN_KEY)) || null;
  } catch {
    return; // the store failed: no token for this run
  }
  if (changes !== before) return; // signed in or out meanwhile: that change stands
  memoryToken = token ?? adoptLegacyToken();
}

/**
 * Takes a token left in local storage by an older version: it leaves local storage at once
 * (a secret must not stay there in the clear) and its move into the credential store is
 * queued. Should that move fail, the token still serves this run from memory.
 */
function adoptLegacyToken(): string | null {
  const legacy = readStoredText(TOKEN_KEY);
  if (!legacy) return null;
  forgetLegacyToken();
  queueWrite(() => setSecret(TOKEN_KEY, legacy));
  return legacy;
}

function queueWrite(write: () => Promise<void>): void {
  writes = writes.then(write).catch(() => undefined);
}

function forgetLegacyToken(): void {
  try {
    removeStored(TOKEN_KEY);
  } catch {
    // storage unavailable: nothing to remove
  }
}

/** The current token, or null. Never throws. */
export function loadToken(): string | null {
  return memoryToken || null;
}

/**
 * A non-empty token replaces the stored one; null or "" removes it. The in-memory copy
 * changes at once; credential-store failures are ignored. Any legacy copy in local storage
 * is dropped too, so a removed token cannot come back from there at the next start.
 */
export function storeToken(token: string | null | undefined): void {
  changes++;
  memoryToken = token || null;
  forgetLegacyToken();
  const value = memoryToken;
  queueWrite(() => (value ? setSecret(TOKEN_KEY, value) : deleteSecret(TOKEN_KEY)));
}

/** Waits for the credential-store writes queued so far (tests, orderly shutdown). */
export function tokenWritesSettled(): Promise<void> {
  return writes;
}

/** Forgets everything in memory; tests start each case from a fresh store. */
export function resetTokenStoreForTests(): void {
  memoryToken = null;
  ready = null;
  initialised = false;
  changes = 0;
  writes = Promise.resolve();
}
