// Turning the dashboard's answers into what it draws: the quote map and the group panels'
// plain price text.
import type { Quote } from '../../api/market-types';
import { isPlainObject } from '../../api/value-guards';
import { DASH, formatSigned } from '../../kit/format';

/** Quotes by their symbol exactly as returned; a later quote of a symbol replaces an earlier one. */
export function quoteMap(quotes: readonly Quote[]): ReadonlyMap<string, Quote> {
  const map = new Map<string, Quote>();
  for (const quote of quotes) if (isPlainObject(quote)) map.set(quote.symbol, quote);
  return map;
}

/** The entries of an answered list that are records; anything else would break the drawing. */
export function recordsOnly<T>(list: readonly T[] | undefined): T[] {
  return (list ?? []).filter((entry) => isPlainObject(entry));
}

/**
 * A price with fixed decimals and no grouping or currency sign, then the suffix: 4.235%,
 * 1.0800. Digits as formatSigned writes them; only its plus sign is dropped, so a negative
 * price keeps its minus.
 */
export function groupPrice(value: number | null | undefined, decimals: number, suffix: string): string {
  const text = formatSigned(value, decimals);
  if (text === DASH) return DASH;
  return (text.startsWith('+') ? text.slice(1) : text) + suffix;
}
