// Reading what people type or import for a holding: numbers that must be wholly numbers,
// purchase days in the common written forms, and the checks in the order they are reported.
import type { NewHolding } from '../../api/account-types';
import { todayLocal } from '../../kit/format';

const PLAIN = /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i;
const GROUPED_POINT = /^[+-]?\d{1,3}(,\d{3})+(\.\d+)?$/;
const GROUPED_COMMA = /^[+-]?\d{1,3}([. ]\d{3})+(,\d+)?$/;
const DECIMAL_COMMA = /^[+-]?\d+,\d+$/;

/**
 * The number a text is, blanks around it aside, or NaN when any of it is not part of the
 * number. A comma groups thousands ("1,500" is 1500). With `decimalComma`, as in files
 * separated by ";", the comma is the decimal mark and a point or space groups thousands
 * ("1.234,5"); a text without a comma is then read as usual unless it is a grouped integer.
 */
export function parseAmount(text: string, decimalComma = false): number {
  const t = text.trim().replace(/\u00a0/g, ' ');
  if (decimalComma) {
    if (GROUPED_COMMA.test(t)) return Number(t.replace(/[. ]/g, '').replace(',', '.'));
    if (DECIMAL_COMMA.test(t)) return Number(t.replace(',', '.'));
  }
  if (PLAIN.test(t)) return Number(t);
  if (GROUPED_POINT.test(t)) return Number(t.replace(/,/g, ''));
  return Number.NaN;
}

const pad = (n: number) => String(n).padStart(2, '0');

/** A calendar day as YYYY-MM-DD, or undefined when the parts are no such day. */
function isoDay(year: number, month: number, day: number): string | undefined {
  const date = new Date(Date.UTC(year, month - 1, day));
  // Date rolls 2024-02-30 over into March; only a day that comes back unchanged is real.
  if (date.getUTCFullYear() !== year || date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) return undefined;
  return `${year}-${pad(month)}-${pad(day)}`;
}

/**
 * A purchase day as YYYY-MM-DD from the forms files use: 2025-03-04 (a time after it is
 * ignored), 2025/03/04, US 3/4/2025 (month first) and European 4.3.2025 (day first).
 */
export function parseDay(text: string): string | undefined {
  const t = text.trim();
  let m = /^(\d{4})[-/](\d{1,2})[-/](\d{1,2})([T ].*)?$/.exec(t);
  if (m) return isoDay(Number(m[1]), Number(m[2]), Number(m[3]));
  m = /^(\d{1,2})\/(\d{1,2})\/(\d{4})$/.exec(t);
  if (m) return isoDay(Number(m[3]), Number(m[1]), Number(m[2]));
  m = /^(\d{1,2})\.(\d{1,2})\.(\d{4})$/.exec(t);
  if (m) return isoDay(Number(m[3]), Number(m[2]), Number(m[1]));
  return undefined;
}

/** Midnight UTC of a YYYY-MM-DD day with milliseconds, or undefined for a text that is no such day. */
export function purchaseTimestamp(day: string): string | undefined {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day);
  const iso = m ? isoDay(Number(m[1]), Number(m[2]), Number(m[3])) : undefined;
  return iso === undefined ? undefined : `${iso}T00:00:00.000Z`;
}

export interface HoldingTexts {
  symbol: string;
  shares: string;
  cost: string;
  date: string;
  notes: string;
}

export const FUTURE_DATE = 'Purchase date cannot be in the future';

/** The shares, cost per share and purchase day of texts, or the first message that applies. */
export function readPosition(
  texts: Omit<HoldingTexts, 'symbol'>,
  options: { decimalComma?: boolean; now?: Date } = {},
): { shares: number; costBasis: number; purchasedAt: string; notes: string } | { error: string } {
  const shares = parseAmount(texts.shares, options.decimalComma);
  const costBasis = parseAmount(texts.cost, options.decimalComma);
  if (!Number.isFinite(shares) || shares <= 0) return { error: 'Shares must be positive' };
  if (!Number.isFinite(costBasis) || costBasis < 0) return { error: 'Cost basis must be a number' };
  // An emptied or malformed date cannot become a time stamp, so it never reaches the service.
  if (texts.date.trim() === '') return { error: 'Purchase date is required' };
  const day = parseDay(texts.date);
  if (day === undefined) return { error: 'Purchase date must be a valid date' };
  if (day > todayLocal(options.now)) return { error: FUTURE_DATE };
  return { shares, costBasis, purchasedAt: purchaseTimestamp(day)!, notes: texts.notes.trim() };
}

/** The holding to send, or the first message that applies. */
export function readHolding(texts: HoldingTexts, now?: Date): { holding: NewHolding } | { error: string } {
  const symbol = texts.symbol.trim();
  if (symbol === '') return { error: 'Symbol is required' };
  const position = readPosition(texts, { now });
  if ('error' in position) return position;
  const { notes, ...numbers } = position;
  return { holding: { symbol: symbol.toUpperCase(), ...numbers, ...(notes ? { notes } : {}) } };
}
