// The watchlist kept on this machine while nobody is signed in. Each change reads the
// stored list afresh, changes it and writes it back in one synchronous step.
import { readStoredJson, writeStoredJson } from './stored-json';

export const WATCHLIST_KEY = 'orvane-app-desktop:watchlist';

const DEFAULT_WATCHLIST: readonly string[] = ['AAPL', 'MSFT', 'NVDA', 'GOOGL', 'TSLA'];

/**
 * The stored symbols, or the five defaults when nothing readable is stored. A stored value
 * that is not a list reads as the defaults; entries that are not text are skipped.
 */
export function loadLocalWatchlist(): string[] {
  const stored = readStoredJson(WATCHLIST_KEY, null);
  if (!Array.isArray(stored)) return [...DEFAULT_WATCHLIST];
  return stored.filter((entry): entry is string => typeof entry === 'string');
}

/** Stores the list upper-cased, each symbol once at its first place. Throws if refused. */
export function saveLocalWatchlist(symbols: readonly string[]): string[] {
  const list = [...new Set(symbols.map((s) => s.toUpperCase()))];
  writeStoredJson(WATCHLIST_KEY, list);
  return list;
}

/** Appends the symbol unless listed already; the first change also stores the defaults. */
export function addLocalWatchlistSymbol(symbol: string): string[] {
  return saveLocalWatchlist([...loadLocalWatchlist(), symbol]);
}

export function removeLocalWatchlistSymbol(symbol: string): string[] {
  const target = symbol.toUpperCase();
  return saveLocalWatchlist(loadLocalWatchlist().filter((s) => s !== target));
}
