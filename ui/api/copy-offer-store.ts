// Which accounts were already offered this machine's watchlist, kept by the account's id
// (never its token) so that the offer comes once per account.
import { readStoredJson, writeStoredJson } from './stored-json';
import { isPlainObject, setOwnMember } from './value-guards';
import type { User } from './account-types';

export const COPY_OFFER_KEY = 'orvane-app-desktop:watchlist-copy-offer';

export type CopyOfferAnswer = 'copied' | 'declined';

/** The account's key: its id as the service gave it, or its email for a record without one. */
export function accountKey(user: User): string {
  const id = user.id;
  if (typeof id === 'number' || (typeof id === 'string' && id !== '')) return `id:${id}`;
  return `email:${user.email.toLowerCase()}`;
}

function storedAnswers(): Record<string, unknown> {
  const stored = readStoredJson(COPY_OFFER_KEY, {});
  return isPlainObject(stored) ? stored : {};
}

/** The account's answer to the offer, or undefined when it was never given. Never throws. */
export function loadCopyOfferAnswer(user: User): CopyOfferAnswer | undefined {
  const answers = storedAnswers();
  const key = accountKey(user);
  const answer = Object.hasOwn(answers, key) ? answers[key] : undefined;
  return answer === 'copied' || answer === 'declined' ? answer : undefined;
}

/** Stores the account's answer beside the others'. Throws when the storage refuses the write. */
export function saveCopyOfferAnswer(user: User, answer: CopyOfferAnswer): void {
  const answers = storedAnswers();
  setOwnMember(answers, accountKey(user), answer);
  writeStoredJson(COPY_OFFER_KEY, answers);
}
