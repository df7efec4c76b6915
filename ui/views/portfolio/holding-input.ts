// Reading the add-holding form: numbers as their leading decimal run, the checks in the
// order the form reports them, and the purchase day as midnight UTC.
import type { NewHolding } from '../../api/account-types';

/**
 * The leading decimal number of a text (blanks skipped, the rest ignored, so "10 shares"
 * is 10 and "1,500" is 1); NaN when the text does not start with one.
 */
export function leadingNumber(text: string): number {
  return Number.parseFloat(text);
}

/** Today's date in UTC as YYYY-MM-DD, the form's starting purchase date. */
export function todayUtc(now = new Date()): string {
  return now.toISOString().slice(0, 10);
}

/** Midnight UTC of a YYYY-MM-DD day with milliseconds, or undefined for a text that is no such day. */
export function purchaseTimestamp(day: string): string | undefined {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(day)) return undefined;
  const stamp = new Date(`${day}T00:00:00.000Z`);
  // Date rolls 2024-02-30 over into March; only a day that comes back unchanged is real.
  if (Number.isNaN(stamp.getTime()) || stamp.toISOString().slice(0, 10) !== day) return undefined;
  return stamp.toISOString();
}

export interface HoldingTexts {
  symbol: string;
  shares: string;
  cost: string;
  date: string;
  notes: string;
}

/** The holding to send, or the first message that applies. */
export function readHolding(texts: HoldingTexts): { holding: NewHolding } | { error: string } {
  const symbol = texts.symbol.trim();
  const shares = leadingNumber(texts.shares);
  const costBasis = leadingNumber(texts.cost);
  if (symbol === '') return { error: 'Symbol is required' };
  if (!Number.isFinite(shares) || shares <= 0) return { error: 'Shares must be positive' };
  if (!Number.isFinite(costBasis) || costBasis < 0) return { error: 'Cost basis must be a number' };
  // An emptied or malformed date cannot become a time stamp, so it never reaches the service.
  if (texts.date.trim() === '') return { error: 'Purchase date is required' };
  const purchasedAt = purchaseTimestamp(texts.date.trim());
  if (purchasedAt === undefined) return { error: 'Purchase date must be a valid date' };
  const notes = texts.notes.trim();
  return {
    holding: { symbol: symbol.toUpperCase(), shares, costBasis, purchasedAt, ...(notes ? { notes } : {}) },
  };
}
