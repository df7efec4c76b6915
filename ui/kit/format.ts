// How every view writes numbers, prices, changes and ages: en-US, whatever the machine's
// locale. Every function writes "—" for a missing, null or non-finite input.
import { isFiniteNumber } from '../api/value-guards';
import { groupThousands, integerDigitCount, joinParts, roundDecimal, trimFraction } from './decimal';

export const DASH = '—';

type MaybeNumber = number | null | undefined;

function digitCount(value: number, fallback: number, max: number): number {
  return Number.isInteger(value) ? Math.min(Math.max(value, 0), max) : fallback;
}

/** A hyphen-minus for negative values, including those that round to zero; none for -0. */
function sign(value: number): string {
  return value < 0 ? '-' : '';
}

/** Grouped en-US decimal with minFrac to maxFrac fraction digits, rounded on the shortest form. */
function decimalText(abs: number, minFrac: number, maxFrac: number): string {
  const { int, frac } = roundDecimal(abs, maxFrac);
  return joinParts(groupThousands(int), trimFraction(frac, minFrac));
}

const currencyFormats = new Map<string, Intl.NumberFormat | null>();

/** The en-US currency format of a code, or null for a code Intl does not accept. */
function currencyFormat(code: string): Intl.NumberFormat | null {
  if (!currencyFormats.has(code)) {
    let format: Intl.NumberFormat | null;
    try {
      format = new Intl.NumberFormat('en-US', { style: 'currency', currency: code });
    } catch {
      format = null;
    }
    currencyFormats.set(code, format);
  }
  return currencyFormats.get(code)!;
}

/**
 * en-US currency text: the code's symbol before the number ("$1,234.50", "¥150"), up to 2
 * fraction digits from 100 up and up to 4 below, never fewer than the currency's minor unit.
 * A code Intl rejects is written before the number, as en-US does for codes without a symbol;
 * an absent or null code is USD, as for a quote without `currency`.
 */
export function formatCurrency(value: MaybeNumber, currencyCode?: string | null): string {
  if (!isFiniteNumber(value)) return DASH;
  const currency = currencyCode ?? 'USD';
  const abs = Math.abs(value);
  const maxFrac = abs >= 100 ? 2 : 4;
  const format = currencyFormat(currency);
  const minor = format ? (format.resolvedOptions().maximumFractionDigits ?? 2) : 2;
  const number = decimalText(abs, Math.min(minor, maxFrac), maxFrac);
  if (!format) return sign(value) + (currency.trim() ? `${currency.trim()}\u00a0${number}` : number);
  // Keep the pattern's symbol and spacing; put our own digits where its number stands.
  let text = '';
  let numberPlaced = false;
  for (const part of format.formatToParts(1)) {
    if (['integer', 'group', 'decimal', 'fraction'].includes(part.type)) {
      if (!numberPlaced) text += number;
      numberPlaced = true;
    } else if (part.type !== 'minusSign' && part.type !== 'plusSign') {
      text += part.value;
    }
  }
  return sign(value) + text;
}

/** en-US grouped number with 0 to maxFractionDigits fraction digits: 1,234.5; -0.46. */
export function formatNumber(value: MaybeNumber, maxFractionDigits = 2): string {
  if (!isFiniteNumber(value)) return DASH;
  return sign(value) + decimalText(Math.abs(value), 0, digitCount(maxFractionDigits, 2, 20));
}

const COMPACT_UNITS = ['', 'K', 'M', 'B', 'T'];

/** en-US short compact number with up to 2 fraction digits: 950, 1.5K, 1.23M, 3.1T. */
export function formatCompact(value: MaybeNumber): string {
  if (!isFiniteNumber(value)) return DASH;
  const abs = Math.abs(value);
  let unit = Math.min(COMPACT_UNITS.length - 1, Math.floor((integerDigitCount(abs) - 1) / 3));
  let parts = roundDecimal(abs, 2, unit * 3);
  // Rounding can carry into the next unit: 999,999 is 1000K before it is 1M.
  if (parts.int.length > 3 && unit < COMPACT_UNITS.length - 1) {
    unit++;
    parts = roundDecimal(abs, 2, unit * 3);
  }
  const int = parts.int.length >= 5 ? groupThousands(parts.int) : parts.int;
  return sign(value) + joinParts(int, trimFraction(parts.frac, 0)) + COMPACT_UNITS[unit];
}

/**
 * Fixed decimals of the exact double, ties away from zero (toFixed's rounding): 1.005 → 1.00.
 * Values from 1e21 up, which toFixed writes in exponent form, are integers and written whole.
 */
function fixed(value: number, decimals: number): string {
  const abs = Math.abs(value);
  const text =
    abs < 1e21 ? abs.toFixed(decimals) : BigInt(abs).toString() + (decimals ? '.' + '0'.repeat(decimals) : '');
  return (value >= 0 ? '+' : '-') + text;
}

/** "+" for zero and above, fixed decimals, "%": +1.23%, +0.00%, -0.50%, -0.00%. */
export function formatPercent(value: MaybeNumber, decimals = 2): string {
  if (!isFiniteNumber(value)) return DASH;
  return fixed(value, digitCount(decimals, 2, 100)) + '%';
}

/** As formatPercent without "%": +1.50, -0.25. */
export function formatSigned(value: MaybeNumber, decimals = 2): string {
  if (!isFiniteNumber(value)) return DASH;
  return fixed(value, digitCount(decimals, 2, 100));
}

/** The age of a time in seconds since 1970 UTC: "just now", "12m ago", "3h ago", "2d ago". */
export function formatRelativeTime(seconds: MaybeNumber): string {
  if (!isFiniteNumber(seconds)) return DASH;
  const age = Math.max(0, Date.now() / 1000 - seconds);
  if (age < 60) return 'just now';
  if (age < 3600) return `${Math.round(age / 60)}m ago`;
  if (age < 86400) return `${Math.round(age / 3600)}h ago`;
  return `${Math.round(age / 86400)}d ago`;
}

const pad2 = (n: number) => String(n).padStart(2, '0');

/** Today on the machine's calendar as YYYY-MM-DD. */
export function todayLocal(now = new Date()): string {
  return `${now.getFullYear()}-${pad2(now.getMonth() + 1)}-${pad2(now.getDate())}`;
}

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

/**
 * The calendar day an ISO date or time stamp names, en-US short: "Mar 4, 2025". The day is
 * read as written (a purchase day is midnight UTC), so no time zone can move it.
 */
export function formatDay(iso: string | null | undefined): string {
  const m = typeof iso === 'string' ? /^(\d{4})-(\d{2})-(\d{2})/.exec(iso) : null;
  if (!m || Number(m[2]) < 1 || Number(m[2]) > 12) return DASH;
  return `${MONTHS[Number(m[2]) - 1]} ${Number(m[3])}, ${m[1]}`;
}

/**
 * A span of time still to run, in the units of formatRelativeTime: "45m", "2h", "3d". Never
 * "0m": anything left under a minute is written "1m".
 */
export function formatDuration(seconds: MaybeNumber): string {
  if (!isFiniteNumber(seconds)) return DASH;
  const span = Math.max(0, seconds);
  if (span < 3600) return `${Math.max(1, Math.round(span / 60))}m`;
  if (span < 86400) return `${Math.round(span / 3600)}h`;
  return `${Math.round(span / 86400)}d`;
}

/** The theme colour of a change: gain above zero, loss below, flat for zero or missing. */
export function deltaColor(value: MaybeNumber): string {
  if (!isFiniteNumber(value) || value === 0) return 'var(--flat)';
  return value > 0 ? 'var(--gain)' : 'var(--loss)';
}
