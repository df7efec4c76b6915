import { beforeEach, describe, expect, it } from 'vitest';
import type { Quote } from '../../api/market-types';
import {
  loadWatchlistSort,
  saveWatchlistSort,
  WATCHLIST_SORT_KEY,
  type WatchlistSort,
} from '../../api/watchlist-sort-store';
import { resetFakes } from '../../testing/reset';
import { refuseStorageWrites } from '../../testing/storage';
import { nextSort, sortedPositions } from './watchlist-sort';

const asc = (column: WatchlistSort['column']): WatchlistSort => ({ column, order: 'ascending' });
const desc = (column: WatchlistSort['column']): WatchlistSort => ({ column, order: 'descending' });

describe('nextSort', () => {
  it.each<[string, WatchlistSort | null, WatchlistSort['column'], WatchlistSort | null]>([
    ['a text column first sorts A–Z', null, 'symbol', asc('symbol')],
    ['a second click on it reverses', asc('name'), 'name', desc('name')],
    ['a third restores the list order', desc('name'), 'name', null],
    ['a figure column first sorts high–low', null, 'price', desc('price')],
    ['a second click on it reverses', desc('marketCap'), 'marketCap', asc('marketCap')],
    ['a third restores the list order', asc('changePercent'), 'changePercent', null],
    ['another column starts afresh', asc('change'), 'symbol', asc('symbol')],
    ['another figure column starts high–low', asc('symbol'), 'change', desc('change')],
  ])('%s', (_, current, column, expected) => {
    expect(nextSort(current, column)).toEqual(expected);
  });
});

describe('sortedPositions', () => {
  const symbols = ['MSFT', 'aapl', 'NVDA', 'IBM', 'TSLA'];
  const quotes = new Map<string, Quote>([
    ['MSFT', { symbol: 'MSFT', shortName: 'Microsoft', regularMarketPrice: 400, regularMarketChangePercent: -1 }],
    ['NVDA', { symbol: 'NVDA', longName: 'nvidia Corp', regularMarketPrice: 120, regularMarketChangePercent: 2 }],
    ['IBM', { symbol: 'IBM', shortName: 'IBM', regularMarketPrice: 400, regularMarketChangePercent: 0 }],
    ['TSLA', { symbol: 'TSLA', regularMarketPrice: null, marketCap: 5 }],
  ]);
  const shown = (sort: WatchlistSort | null) => sortedPositions(symbols, quotes, sort).map((p) => symbols[p]);

  it.each<[WatchlistSort | null, string[]]>([
    [null, ['MSFT', 'aapl', 'NVDA', 'IBM', 'TSLA']],
    // Letter case does not split the alphabet.
    [asc('symbol'), ['aapl', 'IBM', 'MSFT', 'NVDA', 'TSLA']],
    [desc('symbol'), ['TSLA', 'NVDA', 'MSFT', 'IBM', 'aapl']],
    // A long name stands in for a missing short one; rows without a name go last either way.
    [asc('name'), ['IBM', 'MSFT', 'NVDA', 'aapl', 'TSLA']],
    [desc('name'), ['NVDA', 'MSFT', 'IBM', 'aapl', 'TSLA']],
    // Equal prices keep the list order; a null price is missing.
    [desc('price'), ['MSFT', 'IBM', 'NVDA', 'aapl', 'TSLA']],
    [asc('price'), ['NVDA', 'MSFT', 'IBM', 'aapl', 'TSLA']],
    [desc('changePercent'), ['NVDA', 'IBM', 'MSFT', 'aapl', 'TSLA']],
    [desc('marketCap'), ['TSLA', 'MSFT', 'aapl', 'NVDA', 'IBM']],
  ])('by %j', (sort, expected) => {
    expect(shown(sort)).toEqual(expected);
  });

  it('keeps a repeated symbol as two rows', () => {
    expect(sortedPositions(['B', 'A', 'B'], new Map(), asc('symbol'))).toEqual([1, 0, 2]);
  });
});

describe('the stored sort', () => {
  beforeEach(resetFakes);

  it('is kept per list, and forgetting one leaves the others', () => {
    saveWatchlistSort('local', desc('price'));
    saveWatchlistSort('account:ann@x.test', asc('name'));
    expect([loadWatchlistSort('local'), loadWatchlistSort('account:ann@x.test')]).toEqual([desc('price'), asc('name')]);
    saveWatchlistSort('local', null);
    expect(JSON.parse(localStorage.getItem(WATCHLIST_SORT_KEY)!)).toEqual({ 'account:ann@x.test': asc('name') });
  });

  it.each([
    ['nothing stored', null, 'local'],
    ['text that is not JSON', '{', 'local'],
    ['a list', '[]', 'local'],
    ['an unknown column', '{"local":{"column":"volume","order":"ascending"}}', 'local'],
    ['an unknown order', '{"local":{"column":"price","order":"up"}}', 'local'],
    ['a list named like a member of every object', '{}', 'constructor'],
  ])('reads %s as the list order', (_, text, listKey) => {
    if (text !== null) localStorage.setItem(WATCHLIST_SORT_KEY, text);
    expect(loadWatchlistSort(listKey)).toBeNull();
  });

  it('throws on a refused write and keeps what was stored', () => {
    saveWatchlistSort('local', desc('price'));
    refuseStorageWrites();
    expect(() => saveWatchlistSort('local', asc('symbol'))).toThrow();
    expect(loadWatchlistSort('local')).toEqual(desc('price'));
  });
});
