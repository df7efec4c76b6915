// Values the holdings at the last prices: one row per holding, in holdings order, and
// the totals over them. Every amount is taken as USD.
import type { Holding } from '../../api/account-types';
import type { Quote } from '../../api/market-types';

export interface PortfolioRow extends Holding {
  price: number;
  marketValue: number;
  costTotal: number;
  gain: number;
  gainPct: number;
  /** Share of the total value in percent; absent unless the total value is above 0. */
  weight: number | undefined;
}

export interface PortfolioTotals {
  value: number;
  cost: number;
  gain: number;
  gainPct: number;
  up: number;
  down: number;
}

/** Each holding symbol once, in order of first appearance: what one quote batch asks for. */
export function distinctSymbols(holdings: readonly Holding[]): string[] {
  return [...new Set(holdings.map((holding) => holding.symbol))];
}

/** Price by quote symbol exactly as the service returned it; a quote without a price is 0. */
export function pricesFromQuotes(quotes: readonly Quote[]): Map<string, number> {
  return new Map(quotes.map((quote) => [quote.symbol, quote.regularMarketPrice ?? 0]));
}

const percentOf = (part: number, whole: number) => (whole > 0 ? (part / whole) * 100 : 0);

export function derivePortfolio(
  holdings: readonly Holding[],
  prices: ReadonlyMap<string, number>,
): { rows: PortfolioRow[]; totals: PortfolioTotals } {
  const valued = holdings.map((holding) => {
    // Looked up exactly as written: a quote in another case does not price the holding.
    const price = prices.get(holding.symbol) ?? 0;
    const marketValue = holding.shares * price;
    const costTotal = holding.shares * holding.costBasis;
    const gain = marketValue - costTotal;
    return { ...holding, price, marketValue, costTotal, gain, gainPct: percentOf(gain, costTotal) };
  });
  const value = valued.reduce((sum, row) => sum + row.marketValue, 0);
  const cost = valued.reduce((sum, row) => sum + row.costTotal, 0);
  const gain = value - cost;
  const rows = valued.map((row) => ({ ...row, weight: value > 0 ? (row.marketValue / value) * 100 : undefined }));
  return {
    rows,
    totals: {
      value,
      cost,
      gain,
      gainPct: percentOf(gain, cost),
      up: rows.filter((row) => row.gain > 0).length,
      down: rows.filter((row) => row.gain < 0).length,
    },
  };
}
