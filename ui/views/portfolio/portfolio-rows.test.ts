import { describe, expect, it } from 'vitest';
import type { Holding } from '../../api/account-types';
import { derivePortfolio, distinctSymbols, pricesFromQuotes } from './portfolio-rows';

const holding = (id: number, symbol: string, shares: number, costBasis: number): Holding => ({
  id,
  symbol,
  shares,
  costBasis,
});

describe('derivePortfolio', () => {
  // Two lots of one symbol, a free lot, a symbol without a price and one whose quote came back in another case.
  const holdings = [
    holding(1, 'AAPL', 10, 100),
    holding(2, 'AAPL', 5, 200),
    holding(3, 'GIFT', 4, 0),
    holding(4, 'GONE', 2, 50),
    holding(5, 'msft', 1, 300),
  ];
  const prices = pricesFromQuotes([
    { symbol: 'AAPL', regularMarketPrice: 150 },
    { symbol: 'GIFT', regularMarketPrice: 25 },
    { symbol: 'GONE', regularMarketPrice: null },
    { symbol: 'MSFT', regularMarketPrice: 400 },
  ]);
  const { rows, totals } = derivePortfolio(holdings, prices);

  it.each([
    // id, price, marketValue, costTotal, gain, gainPct, weight (total value 2350)
    [1, 150, 1500, 1000, 500, 50, (1500 / 2350) * 100],
    [2, 150, 750, 1000, -250, -25, (750 / 2350) * 100],
    [3, 25, 100, 0, 100, 0, (100 / 2350) * 100],
    [4, 0, 0, 100, -100, -100, 0],
    [5, 0, 0, 300, -300, -100, 0],
  ])('values holding %i', (id, price, marketValue, costTotal, gain, gainPct, weight) => {
    const row = rows.find((r) => r.id === id)!;
    expect(row).toMatchObject({ price, marketValue, costTotal, gain, gainPct });
    expect(row.weight).toBeCloseTo(weight, 10);
  });

  it('totals the rows and counts gains and losses', () => {
    expect(totals).toEqual({ value: 2350, cost: 2400, gain: -50, gainPct: (-50 / 2400) * 100, up: 2, down: 3 });
    expect(rows.map((r) => r.id)).toEqual([1, 2, 3, 4, 5]);
  });

  it.each([
    ['no holdings', [], new Map(), { value: 0, cost: 0, gain: 0, gainPct: 0, up: 0, down: 0 }, []],
    [
      'nothing priced',
      [holding(1, 'A', 2, 10)],
      new Map(),
      { value: 0, cost: 20, gain: -20, gainPct: -100, up: 0, down: 1 },
      [undefined],
    ],
    [
      'nothing paid',
      [holding(1, 'A', 2, 0)],
      new Map([['A', 5]]),
      { value: 10, cost: 0, gain: 10, gainPct: 0, up: 1, down: 0 },
      [100],
    ],
    [
      'no change',
      [holding(1, 'A', 2, 5)],
      new Map([['A', 5]]),
      { value: 10, cost: 10, gain: 0, gainPct: 0, up: 0, down: 0 },
      [100],
    ],
  ])('handles %s', (_name, list, priceMap, expected, weights) => {
    const result = derivePortfolio(list, priceMap);
    expect(result.totals).toEqual(expected);
    expect(result.rows.map((r) => r.weight)).toEqual(weights);
  });
});

describe('quote batch inputs', () => {
  it('asks for each symbol once, in order of first appearance', () => {
    const list = [holding(1, 'B', 1, 1), holding(2, 'A', 1, 1), holding(3, 'B', 1, 1), holding(4, 'b', 1, 1)];
    expect(distinctSymbols(list)).toEqual(['B', 'A', 'b']);
  });

  it('keys prices by the returned symbol and prices a quote without a price at 0', () => {
    const prices = pricesFromQuotes([{ symbol: 'aapl', regularMarketPrice: 1 }, { symbol: 'X' }]);
    expect([...prices]).toEqual([
      ['aapl', 1],
      ['X', 0],
    ]);
  });
});
