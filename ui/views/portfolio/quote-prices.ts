// What the quotes say a holding's share is worth and in which currency, and the exchange
// rates that bring those currencies into the base currency.
import type { Quote } from '../../api/market-types';
import { isFiniteNumber } from '../../api/value-guards';

export interface QuotedPrice {
  /** The last price, or undefined when the quote has none. */
  price: number | undefined;
  /** ISO 4217 code; a quote without one is in USD. */
  currency: string;
}

/** Quote currencies that count in a minor unit: the price is converted to the major one. */
const MINOR_UNITS: Record<string, { currency: string; per: number }> = {
  GBp: { currency: 'GBP', per: 100 },
  GBX: { currency: 'GBP', per: 100 },
  ZAc: { currency: 'ZAR', per: 100 },
  ILA: { currency: 'ILS', per: 100 },
};

function quotedPrice(quote: Quote): QuotedPrice {
  const raw = isFiniteNumber(quote.regularMarketPrice) ? quote.regularMarketPrice : undefined;
  const code = quote.currency || 'USD';
  const minor = MINOR_UNITS[code];
  if (minor) return { price: raw === undefined ? undefined : raw / minor.per, currency: minor.currency };
  return { price: raw, currency: code.toUpperCase() };
}

/** Price and currency by upper-cased quote symbol; the first quote of a symbol wins. */
export function pricesFromQuotes(quotes: readonly Quote[]): Map<string, QuotedPrice> {
  const prices = new Map<string, QuotedPrice>();
  for (const quote of quotes) {
    if (typeof quote.symbol !== 'string') continue;
    const key = quote.symbol.toUpperCase();
    if (!prices.has(key)) prices.set(key, quotedPrice(quote));
  }
  return prices;
}

const pair = (from: string, to: string) => `${from}${to}=X`;

/**
 * Every exchange-rate symbol that can bring `currencies` into `base`: the direct pair, its
 * inverse, and both legs through USD, so that one batch request finds whichever the
 * service has.
 */
export function rateSymbols(currencies: Iterable<string>, base: string): string[] {
  const symbols = new Set<string>();
  const legs = (from: string, to: string) => {
    symbols.add(pair(from, to));
    symbols.add(pair(to, from));
  };
  for (const currency of currencies) {
    if (currency === base) continue;
    legs(currency, base);
    if (currency !== 'USD') legs(currency, 'USD');
    if (base !== 'USD') legs('USD', base);
  }
  return [...symbols];
}

export type RateQuotes = ReadonlyMap<string, QuotedPrice>;

function direct(from: string, to: string, quotes: RateQuotes): number | undefined {
  if (from === to) return 1;
  const straight = quotes.get(pair(from, to))?.price;
  if (straight !== undefined && straight > 0) return straight;
  const inverse = quotes.get(pair(to, from))?.price;
  if (inverse !== undefined && inverse > 0) return 1 / inverse;
  return undefined;
}

/** How many units of `base` one unit of `currency` is worth, or undefined when no quote says. */
export function rateToBase(currency: string, base: string, quotes: RateQuotes): number | undefined {
  const straight = direct(currency, base, quotes);
  if (straight !== undefined) return straight;
  const toUsd = direct(currency, 'USD', quotes);
  const fromUsd = direct('USD', base, quotes);
  return toUsd === undefined || fromUsd === undefined ? undefined : toUsd * fromUsd;
}
