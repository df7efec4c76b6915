// Decimal rounding on the shortest round-trip form of a double (what the value "reads as"),
// so 1.005 rounds to 1.01 as a person expects, and the result never depends on the engine's
// or the machine's number formatting.

export interface DecimalParts {
  /** Integer digits without grouping, "0" when below 1. */
  int: string;
  /** Exactly `places` fraction digits. */
  frac: string;
}

/** The shortest decimal digits of abs / 10^shift, split at the point. abs must be finite, ≥ 0. */
function shortestParts(abs: number, shift: number): { int: string; frac: string } {
  const [mantissa, exponent] = abs.toExponential().split('e');
  const digits = mantissa.replace('.', '');
  const pointAt = Number(exponent) + 1 - shift;
  if (digits === '0') return { int: '0', frac: '' };
  if (pointAt <= 0) return { int: '0', frac: '0'.repeat(-pointAt) + digits };
  if (pointAt >= digits.length) return { int: digits + '0'.repeat(pointAt - digits.length), frac: '' };
  return { int: digits.slice(0, pointAt), frac: digits.slice(pointAt) };
}

/** How many digits the integer part of abs has, unrounded (1 for values below 1). */
export function integerDigitCount(abs: number): number {
  return shortestParts(abs, 0).int.length;
}

/** Adds one to a string of decimal digits ("0999" → "1000", "99" → "100"). */
function increment(digits: string): string {
  const out = digits.split('');
  for (let i = out.length - 1; i >= 0; i--) {
    if (out[i] !== '9') {
      out[i] = String(Number(out[i]) + 1);
      return out.join('');
    }
    out[i] = '0';
  }
  return '1' + out.join('');
}

/**
 * Rounds abs / 10^shift to `places` fraction digits, halves away from zero, judged on the
 * shortest decimal form of abs. abs must be finite and ≥ 0.
 */
export function roundDecimal(abs: number, places: number, shift = 0): DecimalParts {
  const { int, frac } = shortestParts(abs, shift);
  if (frac.length <= places) return { int, frac: frac.padEnd(places, '0') };
  const kept = int + frac.slice(0, places);
  const rounded = frac.charCodeAt(places) >= '5'.charCodeAt(0) ? increment(kept) : kept;
  const intLength = rounded.length - places;
  return { int: rounded.slice(0, intLength).replace(/^0+(?=\d)/, ''), frac: rounded.slice(intLength) };
}

/** Drops trailing zeros of a fraction, keeping at least `min` digits. */
export function trimFraction(frac: string, min: number): string {
  let end = frac.length;
  while (end > min && frac[end - 1] === '0') end--;
  return frac.slice(0, end);
}

/** Commas between thousands: "1234567" → "1,234,567". */
export function groupThousands(int: string): string {
  return int.replace(/\B(?=(\d{3})+$)/g, ',');
}

/** "int.frac", or "int" when the fraction is empty. */
export function joinParts(int: string, frac: string): string {
  return frac === '' ? int : `${int}.${frac}`;
}
