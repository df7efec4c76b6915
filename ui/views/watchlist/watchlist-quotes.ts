// What the watchlist derives from a batch of quotes each time it draws.
import type { Quote } from '../../api/market-types';

/** Quotes by upper-cased symbol; a later quote for the same key replaces an earlier one. */
export function quoteIndex(quotes: readonly Quote[]): Map<string, Quote> {
  const index = new Map<string, Quote>();
  for (const quote of quotes) {
    if (typeof quote.symbol === 'string') index.set(quote.symbol.toUpperCase(), quote);
  }
  return index;
}

/** Up and down counts over the received quotes (not the rows); a missing change counts as 0. */
export function upDownCounts(quotes: readonly Quote[]): { up: number; down: number } {
  let up = 0;
  let down = 0;
  for (const quote of quotes) {
    const change = quote.regularMarketChangePercent ?? 0;
    if (change > 0) up++;
    else if (change < 0) down++;
  }
  return { up, down };
}
