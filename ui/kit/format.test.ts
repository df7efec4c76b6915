import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  deltaColor,
  formatCompact,
  formatCurrency,
  formatNumber,
  formatPercent,
  formatDuration,
  formatRelativeTime,
  formatSigned,
} from './format';

const MISSING = [undefined, null, NaN, Infinity, -Infinity, 0 / 0];

describe('every formatter', () => {
  it.each(MISSING)('writes a dash for %s', (value) => {
    for (const format of [
      formatCurrency,
      formatNumber,
      formatCompact,
      formatPercent,
      formatSigned,
      formatRelativeTime,
      formatDuration,
    ]) {
      expect(format(value)).toBe('—');
    }
  });
});

describe('formatCurrency', () => {
  // en-US puts a no-break space between a letter code and the number.
  it.each([
    [1234.5, 'USD', '$1,234.50'],
    [99.123456, 'USD', '$99.1235'],
    [0.5, 'USD', '$0.50'],
    [-2.5, 'USD', '-$2.50'],
    [150, 'JPY', '¥150'],
    [99.99999, 'USD', '$100.00'],
    [100.004, 'USD', '$100.00'],
    [100.005, 'USD', '$100.01'],
    [99.99995, 'USD', '$100.00'],
    [99.5, 'USD', '$99.50'],
    [1.00005, 'USD', '$1.0001'],
    [0.00004, 'USD', '$0.00'],
    [-0.00004, 'USD', '-$0.00'],
    [-0, 'USD', '$0.00'],
    [1234567.891, 'USD', '$1,234,567.89'],
    [12.3456, 'JPY', '¥12.3456'],
    [12, 'JPY', '¥12'],
    [1234.5, 'EUR', '€1,234.50'],
    [-0.5, 'GBP', '-£0.50'],
    [5, 'CHF', 'CHF\u00a05.00'],
    [1.5, 'KWD', 'KWD\u00a01.500'],
    [1.5, 'XYZ', 'XYZ\u00a01.50'],
  ])('writes %s %s as %s', (value, currency, expected) => {
    expect(formatCurrency(value, currency)).toBe(expected);
  });

  it('defaults to USD and still draws for a malformed code', () => {
    expect(formatCurrency(3)).toBe('$3.00');
    expect(formatCurrency(3, null)).toBe('$3.00');
    expect(formatCurrency(3, 'US')).toBe('US\u00a03.00');
    expect(formatCurrency(-3, '')).toBe('-3.00');
  });
});

describe('formatNumber', () => {
  it.each([
    [1234.5, undefined, '1,234.5'],
    [12, undefined, '12'],
    [-0.456, undefined, '-0.46'],
    [0.12345, 4, '0.1235'],
    [1.005, undefined, '1.01'],
    [2.5, 0, '3'],
    [-2.5, 0, '-3'],
    [999.995, undefined, '1,000'],
    [999999999, undefined, '999,999,999'],
    [-0.001, undefined, '-0'],
    [-0, undefined, '0'],
    [1e21, undefined, '1,000,000,000,000,000,000,000'],
    [1.5e-7, 8, '0.00000015'],
  ])('writes %s with %s digits as %s', (value, digits, expected) => {
    expect(formatNumber(value, digits)).toBe(expected);
  });
});

describe('formatCompact', () => {
  it.each([
    [950, '950'],
    [1500, '1.5K'],
    [1234567, '1.23M'],
    [2.5e9, '2.5B'],
    [3.1e12, '3.1T'],
    [-45300, '-45.3K'],
    [999, '999'],
    [1000, '1K'],
    [999999, '1M'],
    [999994, '999.99K'],
    [1005000, '1.01M'],
    [999.999, '1K'],
    [999.8215, '999.82'],
    [0.125, '0.13'],
    [0, '0'],
    [-0.001, '-0'],
    [3.1e15, '3100T'],
    [3.1e16, '31,000T'],
  ])('writes %s as %s', (value, expected) => {
    expect(formatCompact(value)).toBe(expected);
  });
});

describe('formatPercent and formatSigned', () => {
  it.each([
    [1.234, 2, '+1.23%'],
    [0, 2, '+0.00%'],
    [-0.5, 2, '-0.50%'],
    [3.14159, 1, '+3.1%'],
    [-0.001, 2, '-0.00%'],
    [-0.004, 2, '-0.00%'],
    [-0.005, 2, '-0.01%'],
    [1.005, 2, '+1.00%'],
    [0.125, 2, '+0.13%'],
    [-0.125, 2, '-0.13%'],
    [12345.678, 2, '+12345.68%'],
    [2.5, 0, '+3%'],
    [-0, 2, '+0.00%'],
    [1e21, 1, '+1000000000000000000000.0%'],
  ])('formatPercent(%s, %i) is %s', (value, decimals, expected) => {
    expect(formatPercent(value, decimals)).toBe(expected);
    expect(formatSigned(value, decimals)).toBe(expected.slice(0, -1));
  });

  it('defaults to 2 decimals', () => {
    expect(formatSigned(1.5)).toBe('+1.50');
    expect(formatSigned(-0.25)).toBe('-0.25');
    expect(formatSigned(0)).toBe('+0.00');
    expect(formatPercent(7)).toBe('+7.00%');
  });
});

describe('formatRelativeTime', () => {
  afterEach(() => vi.useRealTimers());
  const NOW = 1_700_000_000;

  it.each([
    [-30, 'just now'],
    [0, 'just now'],
    [59, 'just now'],
    [59.999, 'just now'],
    [60, '1m ago'],
    [89, '1m ago'],
    [90, '2m ago'],
    [3576, '60m ago'],
    [3599, '60m ago'],
    [3600, '1h ago'],
    [5400, '2h ago'],
    [86399, '24h ago'],
    [86400, '1d ago'],
    [1.5 * 86400, '2d ago'],
    [400 * 86400, '400d ago'],
  ])('writes an age of %s s as %s', (age, expected) => {
    vi.useFakeTimers({ now: NOW * 1000 });
    expect(formatRelativeTime(NOW - age)).toBe(expected);
  });

  it('counts the fraction of the current second', () => {
    vi.useFakeTimers({ now: NOW * 1000 + 500 });
    expect(formatRelativeTime(NOW - 89.5)).toBe('2m ago');
  });
});

describe('deltaColor', () => {
  it.each([
    [0.01, 'var(--gain)'],
    [-0.01, 'var(--loss)'],
    [0, 'var(--flat)'],
    [-0, 'var(--flat)'],
    [null, 'var(--flat)'],
    [undefined, 'var(--flat)'],
    [NaN, 'var(--flat)'],
    [Infinity, 'var(--flat)'],
  ])('colours %s with %s', (value, expected) => {
    expect(deltaColor(value)).toBe(expected);
  });
});

describe('formatDuration', () => {
  it.each([
    [0, '1m'],
    [59, '1m'],
    [89, '1m'],
    [90, '2m'],
    [3599, '60m'],
    [3600, '1h'],
    [5399, '1h'],
    [5400, '2h'],
    [14_400, '4h'],
    [86_399, '24h'],
    [86_400, '1d'],
    [-5, '1m'],
  ])('writes %s s as %s', (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });
});
