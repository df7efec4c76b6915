// Watchlist membership for the quote page: the server list when signed in, else the local one.
import { addWatchlistItem, fetchWatchlistItems, removeWatchlistItem } from './account';
import { addLocalWatchlistSymbol, loadLocalWatchlist, removeLocalWatchlistSymbol } from './local-watchlist';

export async function addToWatchlist(symbol: string, signedIn: boolean): Promise<void> {
  const upper = symbol.toUpperCase();
  if (signedIn) await addWatchlistItem(upper);
  else addLocalWatchlistSymbol(upper);
}

export async function removeFromWatchlist(symbol: string, signedIn: boolean): Promise<void> {
  const upper = symbol.toUpperCase();
  if (signedIn) await removeWatchlistItem(upper);
  else removeLocalWatchlistSymbol(upper);
}

/** Signed in, any failure of the server list yields false. */
export async function isInWatchlist(symbol: string, signedIn: boolean): Promise<boolean> {
  const upper = symbol.toUpperCase();
  if (!signedIn) return loadLocalWatchlist().includes(upper);
  try {
    const items = await fetchWatchlistItems();
    return items.some((item) => typeof item.symbol === 'string' && item.symbol.toUpperCase() === upper);
  } catch {
    return false;
  }
}
