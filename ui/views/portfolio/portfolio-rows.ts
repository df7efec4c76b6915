// Values the holdings at the last prices: one row per holding, in holdings order, each in
// its quote's currency, and the totals over the valued rows in the base currency. A holding
// without a price, or whose currency has no rate, is shown but left out of every total.
import type { Holding } from '../../api/account-types';
import { rateToBase, type QuotedPrice, type RateQuotes } from './quote-prices';

export interface PortfolioRow extends Holding {
  /** The holding's currency: its quote's, or USD when it has no quote. */
  currency: string;
  /** Per share in `currency`; undefined when the holding has no price. */
  price: number | undefined;
  marketValue: number | undefined;
  costTotal: number;
  gain: number | undefined;
  gainPct: number | undefined;
  /** Counted in the totals: it has a price and a rate into the base currency. */
  valued: boolean;
  /** Share of the total value in percent; absent unless valued and the total value is above 0. */
  weight: number | undefined;
}

export interface PortfolioTotals {
  /** undefined when there are holdings but none of them is valued. */
  value: number | undefined;
  cost: number | undefined;
  gain: number | undefined;
  gainPct: number | undefined;
  up: number;
  down: number;
  /** Holdings left out of the totals. */
  unvalued: number;
  currency: string;
}

/** Each holding symbol once, in order of first appearance: what one quote batch asks for. */
export function distinctSymbols(holdings: readonly Holding[]): string[] {
  return [...new Set(holdings.map((holding) => holding.symbol))];
}

const percentOf = (part: number, whole: number) => (whole > 0 ? (part / whole) * 100 : 0);

export interface Prices {
  /** By upper-cased symbol: a quote in another case than the holding's still prices it. */
  quotes: ReadonlyMap<string, QuotedPrice>;
  rates: RateQuotes;
  base: string;
}

export function derivePortfolio(
  holdings: readonly Holding[],
  { quotes, rates, base }: Prices,
): { rows: PortfolioRow[]; totals: PortfolioTotals } {
  const valued = holdings.map((holding) => {
    const quote = quotes.get(holding.symbol.toUpperCase());
    const currency = quote?.currency ?? 'USD';
    const price = quote?.price;
    const costTotal = holding.shares * holding.costBasis;
    const rate = price === undefined ? undefined : rateToBase(currency, base, rates);
    if (price === undefined) {
      return {
        ...holding,
        currency,
        price,
        marketValue: undefined,
        costTotal,
        gain: undefined,
        gainPct: undefined,
        rate,
      };
    }
    const marketValue = holding.shares * price;
    const gain = marketValue - costTotal;
    return { ...holding, currency, price, marketValue, costTotal, gain, gainPct: percentOf(gain, costTotal), rate };
  });
  const counted = valued.filter((row) => row.rate !== undefined && row.marketValue !== undefined);
  const value = counted.reduce((sum, row) => sum + row.marketValue! * row.rate!, 0);
  const cost = counted.reduce((sum, row) => sum + row.costTotal * row.rate!, 0);
  const none = holdings.length > 0 && counted.length === 0;
  const rows = valued.map(({ rate, ...row }) => {
    const inTotals = rate !== undefined && row.marketValue !== undefined;
    return {
      ...row,
      valued: inTotals,
      weight: inTotals && value > 0 ? ((row.marketValue! * rate) / value) * 100 : undefined,
    };
  });
  return {
    rows,
    totals: {
      value: none ? undefined : value,
      cost: none ? undefined : cost,
      gain: none ? undefined : value - cost,
      gainPct: none ? undefined : percentOf(value - cost, cost),
      up: counted.filter((row) => row.gain! > 0).length,
      down: counted.filter((row) => row.gain! < 0).length,
      unvalued: holdings.length - counted.length,
      currency: base,
    },
  };
}
