// The symbol list the watchlist shows: the server list when signed in, the local list
// otherwise, loaded again whenever the user changes. Removals change the shown list in
// place; every list that is set is a new value, so the quote refresh restarts for it.
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { fetchWatchlistItems, removeWatchlistItem } from '../../api/account';
import type { User } from '../../api/account-types';
import { displayMessage } from '../../api/request';
import { loadLocalWatchlist, removeLocalWatchlistSymbol } from '../../api/local-watchlist';
import { useLoad } from '../../kit/useLoad';

export interface ShownList {
  symbols: readonly string[];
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
}

async function loadList(user: User | null): Promise<LoadedList> {
  if (!user) return { symbols: loadLocalWatchlist() };
  const items = await fetchWatchlistItems();
  return { symbols: items.map((item) => item.symbol) };
}

export function useWatchlistSymbols(user: User | null): WatchlistSymbols {
  const [list, setList] = useState<ShownList>({ symbols: [] });
  const [error, setError] = useState<string | undefined>(undefined);
  // A failed load keeps the list it had, so the data and the previous user's list stay.
  const loaded = useLoad(() => loadList(user), [user], { keepOnChange: true, keepOnFailure: true });
  const userRef = useRef(user);
  userRef.current = user;

  // Layout effects, so that a loaded list replaces the shown one before the next paint.
  useLayoutEffect(() => {
    if (!loaded.data) return;
    setList({ symbols: loaded.data.symbols });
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
        setList({ symbols: removeLocalWatchlistSymbol(symbol) });
      } catch {
        // Storage refused the write: nothing was removed, so nothing changes on screen.
      }
      return;
    }
    const forUser = user;
    try {
      await removeWatchlistItem(symbol);
    } catch (failure) {
      if (userRef.current === forUser) setError(displayMessage(failure) ?? 'Failed to remove');
      return;
    }
    // A sign-in or sign-out meanwhile replaced the list; this removal no longer applies to it.
    if (userRef.current !== forUser) return;
    setList((previous) => ({ symbols: previous.symbols.filter((s) => s !== symbol) }));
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
