// The symbols of the list the watchlist shows: the account's list when signed in, this
// machine's otherwise, loaded again whenever the user or the chosen list changes. Removals
// change the shown list in place; every list that is set is a new value, so the quote
// refresh restarts for it.
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { User } from '../../api/account-types';
import { displayMessage } from '../../api/request';
import { loadListSymbols, removeSymbolFromList, type ListSummary } from '../../api/watchlists';
import { useLoad } from '../../kit/useLoad';
import { listKey } from './useWatchlistLists';

export interface ShownList {
  symbols: readonly string[];
  /** Whose list and which one the symbols are, as symbolsSource names it; '' before any load. */
  source: string;
}

/** Names the list of a user (or of this machine) that a load is for. */
export function symbolsSource(user: User | null, list: ListSummary): string {
  return `${user ? `account:${user.email}` : 'local'}|${listKey(list)}`;
}

export interface WatchlistSymbols {
  list: ShownList;
  /** A server list load is in progress. */
  loading: boolean;
  /** The first read of the local list has not answered yet; nothing is shown meanwhile. */
  pendingLocal: boolean;
  /** Shown in place of the list; stays until a later load succeeds. */
  error: string | undefined;
  remove: (symbol: string) => void;
  /** Loads the list again from its source, as after an import. */
  reload: () => void;
}

interface LoadedList {
  symbols: string[];
  source: string;
}

async function loadList(user: User | null, list: ListSummary): Promise<LoadedList> {
  return { symbols: await loadListSymbols(list, user !== null), source: symbolsSource(user, list) };
}

export function useWatchlistSymbols(user: User | null, shown: ListSummary): WatchlistSymbols {
  const [list, setList] = useState<ShownList>({ symbols: [], source: '' });
  const [error, setError] = useState<string | undefined>(undefined);
  // A failed load keeps the list it had, so the data and the previous user's list stay.
  const loaded = useLoad(() => loadList(user, shown), [user, listKey(shown)], {
    keepOnChange: true,
    keepOnFailure: true,
  });
  const source = symbolsSource(user, shown);
  const sourceRef = useRef(source);
  sourceRef.current = source;

  // Layout effects, so that a loaded list replaces the shown one before the next paint.
  useLayoutEffect(() => {
    if (!loaded.data) return;
    setList({ symbols: loaded.data.symbols, source: loaded.data.source });
    // A list that loaded is the one to show: a server failure from before (for instance of
    // the account that just signed out) must not keep hiding it.
    setError(undefined);
  }, [loaded.data]);

  useLayoutEffect(() => {
    if (loaded.error !== undefined) setError(displayMessage(loaded.error) ?? 'Failed to load watchlist');
  }, [loaded.error]);

  const remove = async (symbol: string) => {
    if (!user) {
      try {
        const symbols = await removeSymbolFromList(shown, symbol, false);
        setList({ symbols: symbols ?? [], source });
      } catch {
        // Storage refused the write: nothing was removed, so nothing changes on screen.
      }
      return;
    }
    const forSource = source;
    try {
      await removeSymbolFromList(shown, symbol, true);
    } catch (failure) {
      if (sourceRef.current === forSource) setError(displayMessage(failure) ?? 'Failed to remove');
      return;
    }
    // A sign-in, sign-out or another list meanwhile replaced the list; the removal no longer applies to it.
    if (sourceRef.current !== forSource) return;
    setList((previous) => ({ ...previous, symbols: previous.symbols.filter((s) => s !== symbol) }));
  };

  return {
    list,
    loading: user !== null && loaded.loading,
    pendingLocal: user === null && loaded.data === undefined,
    error,
    remove: (symbol) => void remove(symbol),
    reload: loaded.reload,
  };
}
