import { fetchWatchlistItems } from '../../api/account';
import { fetchNews } from '../../api/market';
import type { NewsItem } from '../../api/market-types';

export interface WatchlistGroup {
  symbol: string;
  headlines: NewsItem[];
}

export const WATCHLIST_GROUP_COUNT = 6;
export const HEADLINES_PER_GROUP = 4;

/**
 * A few headlines for each of the first symbols of the server watchlist, in the server's
 * order. Fails when the watchlist itself cannot be read; a symbol whose headlines fail
 * simply has none.
 */
export async function fetchWatchlistHeadlines(): Promise<WatchlistGroup[]> {
  const items = await fetchWatchlistItems();
  const symbols = items.slice(0, WATCHLIST_GROUP_COUNT).map((item) => item.symbol);
  const lists = await Promise.all(symbols.map((symbol) => fetchNews(symbol, HEADLINES_PER_GROUP)));
  return symbols.map((symbol, i) => ({ symbol, headlines: lists[i].slice(0, HEADLINES_PER_GROUP) }));
}
