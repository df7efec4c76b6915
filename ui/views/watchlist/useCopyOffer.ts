// The offer, once per account, to copy the symbols of this machine's watchlist that the
// account's default list lacks. Only a list someone kept here counts: the five symbols a
// machine starts with were never chosen, so they are not offered.
import { useState } from 'preact/hooks';
import { addWatchlistItem } from '../../api/account';
import type { User } from '../../api/account-types';
import { loadCopyOfferAnswer, saveCopyOfferAnswer, type CopyOfferAnswer } from '../../api/copy-offer-store';
import { loadLocalWatchlist, WATCHLIST_KEY } from '../../api/local-watchlist';
import { readStoredText } from '../../api/stored-json';
import { useLatest } from '../../kit/useLatest';
import { addInTurn } from './add-in-turn';

export interface CopyOffer {
  /** The symbols it would copy, in this machine's order. */
  symbols: readonly string[];
  busy: boolean;
  error: string | undefined;
  copy: () => void;
  dismiss: () => void;
}

/** This machine's kept symbols that the account's list (compared by letters, not case) lacks. */
export function symbolsToCopy(accountSymbols: readonly string[]): string[] {
  if (readStoredText(WATCHLIST_KEY) === null) return [];
  const held = new Set(accountSymbols.map((s) => s.toUpperCase()));
  return loadLocalWatchlist().filter((s) => !held.has(s.toUpperCase()));
}

/**
 * The offer for the signed-in user, or undefined when there is none. accountSymbols is the
 * account's default list once loaded; undefined while it is not known.
 */
export function useCopyOffer(
  user: User | null,
  accountSymbols: readonly string[] | undefined,
  onCopied: () => void,
): CopyOffer | undefined {
  // Answers given in this visit, for when the storage cannot keep them.
  const [answered, setAnswered] = useState<ReadonlyMap<User, CopyOfferAnswer>>(new Map());
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | undefined>(undefined);
  const latest = useLatest();

  if (!user || accountSymbols === undefined) return undefined;
  if (answered.has(user) || loadCopyOfferAnswer(user) !== undefined) return undefined;
  const symbols = symbolsToCopy(accountSymbols);
  if (symbols.length === 0) return undefined;

  const answer = (given: CopyOfferAnswer) => {
    try {
      saveCopyOfferAnswer(user, given);
    } catch {
      // Not remembered after a restart; this visit still takes the answer.
    }
    setAnswered((previous) => new Map(previous).set(user, given));
  };

  const copy = async () => {
    if (busy) return;
    const current = latest.next();
    setBusy(true);
    setError(undefined);
    const { added, error: refused } = await addInTurn(symbols, addWatchlistItem, 'Failed to copy symbols', 'copied');
    if (current()) {
      if (refused === undefined) answer('copied');
      else setError(refused);
    }
    if (latest.shown()) setBusy(false);
    if (added > 0 && latest.shown()) onCopied();
  };

  return {
    symbols,
    busy,
    error,
    copy: () => void copy(),
    dismiss: () => answer('declined'),
  };
}
