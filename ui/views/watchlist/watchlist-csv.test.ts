import { describe, expect, it } from 'vitest';
import { planWatchlistImport, watchlistCsv } from './watchlist-csv';

describe('watchlist CSV', () => {
  it('reads its own export and a broker list, refusing repeats and what is listed already', () => {
    expect(watchlistCsv(['AAPL', 'BRK.B'])).toBe('symbol\r\nAAPL\r\nBRK.B\r\n');
    const read = planWatchlistImport('\ufeffTicker;Name\nnvda;Nvidia\n\nAAPL;Apple\nNVDA;again\n;none\n', ['aapl']);
    expect(read.rows.map((row) => [row.line, row.symbol, row.problem])).toEqual([
      [2, 'NVDA', undefined],
      [4, 'AAPL', 'Already in the watchlist'],
      [5, 'NVDA', 'Duplicate of row 2'],
      [6, '', 'Symbol is required'],
    ]);
  });

  it('refuses a file without a symbol column', () => {
    expect(planWatchlistImport('name\nApple\n', [])).toEqual({ rows: [], problem: 'Unknown column layout' });
  });
});
