// How a click on a column header changes the watchlist's order, and the order it gives.
import type { Quote } from '../../api/market-types';
import type { SortColumn, WatchlistSort } from '../../api/watchlist-sort-store';

const TEXT_COLUMNS: ReadonlySet<SortColumn> = new Set(['symbol', 'name']);

/** Text first sorts A–Z, figures high–low; the second click reverses; the third restores the list's order. */
export function nextSort(current: WatchlistSort | null, column: SortColumn): WatchlistSort | null {
  const first = TEXT_COLUMNS.has(column) ? 'ascending' : 'descending';
  if (current?.column !== column) return { column, order: first };
  if (current.order === first) return { column, order: first === 'ascending' ? 'descending' : 'ascending' };
  return null;
}

function sortValue(symbol: string, quote: Quote | undefined, column: SortColumn): string | number | undefined {
  switch (column) {
    case 'symbol':
      return symbol;
    case 'name':
      return quote?.shortName || quote?.longName || undefined;
    case 'price':
      return finite(quote?.regularMarketPrice);
    case 'change':
      return finite(quote?.regularMarketChange);
    case 'changePercent':
      return finite(quote?.regularMarketChangePercent);
    case 'marketCap':
      return finite(quote?.marketCap);
  }
}

function finite(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}

const collator = new Intl.Collator('en', { numeric: true, sensitivity: 'base' });

/**
 * The rows' positions in the list in shown order. Rows without the value go last whichever
 * way the column is sorted, and rows that tie keep the list's order.
 */
export function sortedPositions(
  symbols: readonly string[],
  quotes: ReadonlyMap<string, Quote>,
  sort: WatchlistSort | null,
): number[] {
  const positions = symbols.map((_, position) => position);
  if (!sort) return positions;
  const values = symbols.map((symbol) => sortValue(symbol, quotes.get(symbol), sort.column));
  const sign = sort.order === 'ascending' ? 1 : -1;
  return positions.sort((a, b) => {
    const [x, y] = [values[a], values[b]];
    if (x === undefined || y === undefined) return (x === undefined ? 1 : 0) - (y === undefined ? 1 : 0);
    const order = typeof x === 'number' && typeof y === 'number' ? x - y : collator.compare(String(x), String(y));
    return sign * order;
  });
}
