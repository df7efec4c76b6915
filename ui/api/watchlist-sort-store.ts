// The column each watchlist is sorted by, kept per list across restarts. Each change reads
// the stored choices afresh and writes them back in one step, so other lists' choices stay.
import { readStoredJson, writeStoredJson } from './stored-json';
import { isPlainObject, setOwnMember } from './value-guards';

export const WATCHLIST_SORT_KEY = 'orvane-app-desktop:watchlist-sort';

export const SORT_COLUMNS = ['symbol', 'name', 'price', 'change', 'changePercent', 'marketCap'] as const;
export type SortColumn = (typeof SORT_COLUMNS)[number];

export interface WatchlistSort {
  column: SortColumn;
  order: 'ascending' | 'descending';
}

function storedChoices(): Record<string, unknown> {
  const stored = readStoredJson(WATCHLIST_SORT_KEY, {});
  return isPlainObject(stored) ? stored : {};
}

function isSort(value: unknown): value is WatchlistSort {
  return (
    isPlainObject(value) &&
    SORT_COLUMNS.includes(value.column as SortColumn) &&
    (value.order === 'ascending' || value.order === 'descending')
  );
}

/** The list's stored sort, or null (the list's own order) when none or nothing readable is stored. */
export function loadWatchlistSort(listKey: string): WatchlistSort | null {
  const choices = storedChoices();
  const choice = Object.hasOwn(choices, listKey) ? choices[listKey] : undefined;
  return isSort(choice) ? { column: choice.column, order: choice.order } : null;
}

/** Stores the list's sort; null forgets it. Throws when the storage refuses the write. */
export function saveWatchlistSort(listKey: string, sort: WatchlistSort | null): void {
  const choices = storedChoices();
  if (sort) setOwnMember(choices, listKey, { column: sort.column, order: sort.order });
  else delete choices[listKey];
  writeStoredJson(WATCHLIST_SORT_KEY, choices);
}
