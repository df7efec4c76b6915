import { describe, expect, it } from 'vitest';
import type { Holding } from '../../api/account-types';
import type { Quote } from '../../api/market-types';
import { derivePortfolio, distinctSymbols, type Prices } from './portfolio-rows';
import { pricesFromQuotes, rateSymbols, rateToBase } from './quote-prices';

const holding = (id: number, symbol: string, shares: number, costBasis: number): Holding => ({
  id,
  symbol,
  shares,
  costBasis,
});

const RATES: Quote[] = [
  { symbol: 'EURUSD=X', regularMarketPrice: 1.25 },
  { symbol: 'GBPUSD=X', regularMarketPrice: 1.5 },
  { symbol: 'USDJPY=X', regularMarketPrice: 100 },
];

function prices(quotes: Quote[], base = 'USD', rates: Quote[] = RATES): Prices {
  return { quotes: pricesFromQuotes(quotes), rates: pricesFromQuotes(rates), base };
}

describe('derivePortfolio', () => {
  // Two lots of one symbol, a free lot, a quote without a price, a quote in another case, no quote at all.
  const holdings = [
    holding(1, 'AAPL', 10, 100),
    holding(2, 'AAPL', 5, 200),
    holding(3, 'GIFT', 4, 0),
    holding(4, 'GONE', 2, 50),
    holding(5, 'msft', 1, 300),
    holding(6, 'NOPE', 3, 10),
  ];
  const { rows, totals } = derivePortfolio(
    holdings,
    prices([
      { symbol: 'AAPL', regularMarketPrice: 150 },
      { symbol: 'GIFT', regularMarketPrice: 25 },
      { symbol: 'GONE', regularMarketPrice: null },
      { symbol: 'MSFT', regularMarketPrice: 400 },
    ]),
  );

  it.each([
    // id, price, marketValue, costTotal, gain, gainPct, weight (total value 2750)
    [1, 150, 1500, 1000, 500, 50, (1500 / 2750) * 100],
    [2, 150, 750, 1000, -250, -25, (750 / 2750) * 100],
    [3, 25, 100, 0, 100, 0, (100 / 2750) * 100],
    [5, 400, 400, 300, 100, (100 / 300) * 100, (400 / 2750) * 100],
  ])('values holding %i', (id, price, marketValue, costTotal, gain, gainPct, weight) => {
    const row = rows.find((r) => r.id === id)!;
    expect(row).toMatchObject({ price, marketValue, costTotal, gain, gainPct, valued: true });
    expect(row.weight).toBeCloseTo(weight, 10);
  });

  it.each([
    [4, 'a quote without a price'],
    [6, 'no quote'],
  ])('leaves holding %i with %s unvalued', (id) => {
    expect(rows.find((r) => r.id === id)).toMatchObject({
      price: undefined,
      marketValue: undefined,
      gain: undefined,
      gainPct: undefined,
      weight: undefined,
      valued: false,
    });
  });

  it('totals only the valued rows and counts gains and losses among them', () => {
    expect(totals).toEqual({
      value: 2750,
      cost: 2300,
      gain: 450,
      gainPct: (450 / 2300) * 100,
      up: 3,
      down: 1,
      unvalued: 2,
      currency: 'USD',
    });
    expect(rows.map((r) => r.id)).toEqual([1, 2, 3, 4, 5, 6]);
  });

  const nothing = { value: 0, cost: 0, gain: 0, gainPct: 0, up: 0, down: 0, unvalued: 0, currency: 'USD' };
  it.each([
    ['no holdings', [], [], nothing, []],
    [
      'nothing priced',
      [holding(1, 'A', 2, 10)],
      [],
      { ...nothing, value: undefined, cost: undefined, gain: undefined, gainPct: undefined, unvalued: 1 },
      [undefined],
    ],
    [
      'nothing paid',
      [holding(1, 'A', 2, 0)],
      [{ symbol: 'A', regularMarketPrice: 5 }],
      { ...nothing, value: 10, gain: 10, up: 1 },
      [100],
    ],
    [
      'no change',
      [holding(1, 'A', 2, 5)],
      [{ symbol: 'A', regularMarketPrice: 5 }],
      { ...nothing, value: 10, cost: 10 },
      [100],
    ],
  ])('handles %s', (_name, list, quotes, expected, weights) => {
    const result = derivePortfolio(list, prices(quotes as Quote[]));
    expect(result.totals).toEqual(expected);
    expect(result.rows.map((r) => r.weight)).toEqual(weights);
  });
});

describe('currencies', () => {
  const holdings = [holding(1, 'AAPL', 10, 100), holding(2, 'SAP.DE', 10, 100), holding(3, 'SHEL.L', 100, 20)];
  const quotes: Quote[] = [
    { symbol: 'AAPL', regularMarketPrice: 150, currency: 'USD' },
    { symbol: 'SAP.DE', regularMarketPrice: 200, currency: 'EUR' },
    // Pence: 2500p is £25.
    { symbol: 'SHEL.L', regularMarketPrice: 2500, currency: 'GBp' },
  ];

  it.each([
    // base, total value, total cost
    ['USD', 1500 + 2000 * 1.25 + 2500 * 1.5, 1000 + 1000 * 1.25 + 2000 * 1.5],
    ['EUR', 1500 / 1.25 + 2000 + (2500 * 1.5) / 1.25, 1000 / 1.25 + 1000 + (2000 * 1.5) / 1.25],
    ['JPY', (1500 + 2000 * 1.25 + 2500 * 1.5) * 100, (1000 + 1000 * 1.25 + 2000 * 1.5) * 100],
  ])('totals in the base currency %s', (base, value, cost) => {
    const { rows, totals } = derivePortfolio(holdings, prices(quotes, base));
    expect(totals.value).toBeCloseTo(value, 8);
    expect(totals.cost).toBeCloseTo(cost, 8);
    expect(totals.currency).toBe(base);
    expect(rows.map((r) => [r.currency, r.price, r.marketValue])).toEqual([
      ['USD', 150, 1500],
      ['EUR', 200, 2000],
      ['GBP', 25, 2500],
    ]);
    expect(rows.reduce((sum, r) => sum + r.weight!, 0)).toBeCloseTo(100, 8);
  });

  it('leaves a holding whose currency has no rate out of the totals, but shows its own figures', () => {
    const { rows, totals } = derivePortfolio(holdings, prices(quotes, 'USD', [RATES[1]]));
    expect(rows[1]).toMatchObject({ price: 200, marketValue: 2000, gain: 1000, valued: false, weight: undefined });
    expect(totals).toMatchObject({ value: 1500 + 3750, unvalued: 1, up: 2 });
  });
});

describe('rates', () => {
  const rates = pricesFromQuotes([...RATES, { symbol: 'CHFUSD=X', regularMarketPrice: 0 }]);
  it.each([
    ['USD', 'USD', 1],
    ['EUR', 'USD', 1.25],
    ['USD', 'EUR', 0.8],
    ['JPY', 'USD', 0.01],
    ['EUR', 'GBP', 1.25 / 1.5],
    ['GBP', 'JPY', 150],
    ['CHF', 'USD', undefined],
    ['SEK', 'USD', undefined],
  ])('1 %s is %s %s', (from, to, rate) => {
    const found = rateToBase(from, to, rates);
    if (rate === undefined) expect(found).toBeUndefined();
    else expect(found).toBeCloseTo(rate as number, 10);
  });

  it('asks for the direct pair, its inverse and both legs through USD, none for the base itself', () => {
    expect(rateSymbols(['EUR', 'GBP'], 'GBP').sort()).toEqual(
      ['EURGBP=X', 'GBPEUR=X', 'EURUSD=X', 'USDEUR=X', 'USDGBP=X', 'GBPUSD=X'].sort(),
    );
    expect(rateSymbols(['USD'], 'USD')).toEqual([]);
  });
});

describe('quote batch inputs', () => {
  it('asks for each symbol once, in order of first appearance', () => {
    const list = [holding(1, 'B', 1, 1), holding(2, 'A', 1, 1), holding(3, 'B', 1, 1), holding(4, 'b', 1, 1)];
    expect(distinctSymbols(list)).toEqual(['B', 'A', 'b']);
  });

  it('keys prices by the upper-cased symbol, the first quote of a symbol winning', () => {
    const found = pricesFromQuotes([
      { symbol: 'aapl', regularMarketPrice: 1 },
      { symbol: 'X' },
      { symbol: 'AAPL', regularMarketPrice: 2 },
      { symbol: 'Y', regularMarketPrice: 3, currency: 'chf' },
    ]);
    expect([...found]).toEqual([
      ['AAPL', { price: 1, currency: 'USD' }],
      ['X', { price: undefined, currency: 'USD' }],
      ['Y', { price: 3, currency: 'CHF' }],
    ]);
  });
});
