// The signed-in user's record in local storage, exactly as the service sent it.
import { readStoredJson, removeStored, writeStoredJson } from './stored-json';
import { isPlainObject } from './value-guards';
import type { User } from './account-types';

export const USER_KEY = 'orvane-app-desktop:user';

/** The stored user, or null when absent, unreadable or not a JSON object. Never throws. */
export function loadStoredUser(): User | null {
  const stored = readStoredJson(USER_KEY, null);
  return isPlainObject(stored) ? (stored as User) : null;
}

/** Stores the record, or removes the key for null; a refused write is ignored. */
export function storeUser(user: User | null | undefined): void {
  try {
    if (user) writeStoredJson(USER_KEY, user);
    else removeStored(USER_KEY);
  } catch {
    // The in-memory session carries on; the stored value stays as it was.
  }
}
