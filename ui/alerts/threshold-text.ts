// How an alert's threshold is written: the shortest decimal that reads back as the same
// number, never in exponent form, without grouping or trailing zeros ("200", "187.5").

export function thresholdText(value: number): string {
  const text = String(value);
  if (!Number.isFinite(value) || !/e/i.test(text)) return text;
  // String() switches to exponent form below 1e-6 and from 1e21; spell those digits out.
  const [mantissa, exponent] = Math.abs(value).toExponential().split('e');
  const digits = mantissa.replace('.', '');
  const pointAt = Number(exponent) + 1;
  let plain: string;
  if (pointAt <= 0) plain = '0.' + '0'.repeat(-pointAt) + digits;
  else if (pointAt >= digits.length) plain = digits + '0'.repeat(pointAt - digits.length);
  else plain = `${digits.slice(0, pointAt)}.${digits.slice(pointAt)}`;
  return (value < 0 ? '-' : '') + plain;
}
