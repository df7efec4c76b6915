// The new alert's threshold as typed: the whole text, blanks around it ignored, must be a
// plain decimal number (sign, fraction and exponent optional). Number() alone would also
// take hexadecimal, binary, "Infinity" and the like.
const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

/** The number typed, 0 for an empty text, NaN for anything that is not a decimal. */
export function parsePrice(text: string): number {
  const trimmed = text.trim();
  if (trimmed === '') return 0;
  return DECIMAL.test(trimmed) ? Number(trimmed) : NaN;
}
