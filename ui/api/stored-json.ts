// JSON values in the web view's local storage. Reads never fail (any problem yields the
// caller's fallback); writes let a refused write reach the caller, so nothing half-written
// is ever reported as saved. localStorage.setItem replaces the text whole or not at all.

function storage(): Storage {
  return window.localStorage;
}

/** The JSON value stored under key, or fallback when absent, empty, unparsable or unreadable. */
export function readStoredJson(key: string, fallback: unknown): unknown {
  try {
    const text = storage().getItem(key);
    if (text === null || text === '') return fallback;
    return JSON.parse(text) as unknown;
  } catch {
    return fallback;
  }
}

/** Stores value as JSON text under key; throws when the storage refuses the write. */
export function writeStoredJson(key: string, value: unknown): void {
  storage().setItem(key, JSON.stringify(value));
}

/** Removes key; throws when the storage is unavailable. */
export function removeStored(key: string): void {
  storage().removeItem(key);
}

/** Reads the raw text under key, or null when absent or unreadable. */
export function readStoredText(key: string): string | null {
  try {
    return storage().getItem(key);
  } catch {
    return null;
  }
}
