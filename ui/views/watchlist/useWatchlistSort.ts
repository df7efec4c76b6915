// The shown list's sort: read from storage for each list, changed by header clicks and
// stored at once. A refused write still sorts the screen; it is only not remembered.
import { useState } from 'preact/hooks';
import {
  loadWatchlistSort,
  saveWatchlistSort,
  type SortColumn,
  type WatchlistSort,
} from '../../api/watchlist-sort-store';
import { LOCAL_DEFAULT_ID } from '../../api/local-lists';
import { nextSort } from './watchlist-sort';

export function useWatchlistSort(listKey: string): [WatchlistSort | null, (column: SortColumn) => void] {
  const [choice, setChoice] = useState(() => ({ listKey, sort: loadWatchlistSort(listKey) }));
  // Another list was shown (sign-in or sign-out): take up that list's stored choice.
  const current = choice.listKey === listKey ? choice : { listKey, sort: loadWatchlistSort(listKey) };
  if (current !== choice) setChoice(current);

  const sortBy = (column: SortColumn) => {
    const sort = nextSort(current.sort, column);
    setChoice({ listKey, sort });
    try {
      saveWatchlistSort(listKey, sort);
    } catch {
      // Storage refused: the order applies to this visit only.
    }
  };
  return [current.sort, sortBy];
}

/**
 * Which stored choice belongs to the shown list: this machine's or the account's, and among
 * their lists the one with this key. The default list keeps the key it always had.
 */
export function watchlistKey(email: string | undefined, listKey: string = LOCAL_DEFAULT_ID): string {
  const owner = email === undefined ? 'local' : `account:${email.toLowerCase()}`;
  return listKey === LOCAL_DEFAULT_ID ? owner : `${owner}:list:${listKey}`;
}
