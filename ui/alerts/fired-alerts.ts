// The alerts the engine has fired since the interface started, so that views can mark
// them for the rest of the session and learn of a firing as it happens.

const firedIds = new Set<string>();
const listeners = new Set<() => void>();

export function noteAlertFired(id: string): void {
  firedIds.add(id);
  for (const listener of [...listeners]) listener();
}

export function firedThisSession(id: string): boolean {
  return firedIds.has(id);
}

/** Calls listener after every firing; returns the function that stops it. */
export function onAlertFired(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** For tests: a fresh session. */
export function forgetFiredAlerts(): void {
  firedIds.clear();
}
