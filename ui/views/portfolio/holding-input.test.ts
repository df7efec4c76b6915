import { describe, expect, it } from 'vitest';
import { todayLocal } from '../../kit/format';
import { parseAmount, parseDay, purchaseTimestamp, readHolding, type HoldingTexts } from './holding-input';

describe('parseAmount', () => {
  it.each([
    ['10', 10],
    ['  2.5 ', 2.5],
    ['-3', -3],
    ['+4', 4],
    ['.5', 0.5],
    ['7.', 7],
    ['1e3', 1000],
    ['1,500', 1500],
    ['1,234,567.25', 1234567.25],
  ])('reads %j as %d', (text, value) => {
    expect(parseAmount(text)).toBe(value);
  });

  it.each(['', '   ', 'abc', '.', '-', '$5', '10 shares', '1e3x', '1,50', '12,5', '1,5000', '1.2.3', '0x10'])(
    'refuses %j, which is not wholly a number',
    (text) => {
      expect(parseAmount(text)).toBeNaN();
    },
  );

  it.each([
    ['12,5', 12.5],
    ['1.234,5', 1234.5],
    ['1 234,5', 1234.5],
    ['1.500', 1500],
    ['2.75', 2.75],
    ['-0,5', -0.5],
  ])('with a decimal comma reads %j as %d', (text, value) => {
    expect(parseAmount(text, true)).toBe(value);
  });

  it.each(['1,2,3', '12,5x', '1.23,4'])('with a decimal comma refuses %j', (text) => {
    expect(parseAmount(text, true)).toBeNaN();
  });
});

describe('parseDay', () => {
  it.each([
    ['2025-03-04', '2025-03-04'],
    ['2025-03-04T00:00:00.000Z', '2025-03-04'],
    ['2025/3/4', '2025-03-04'],
    ['3/4/2025', '2025-03-04'],
    ['04.03.2025', '2025-03-04'],
    [' 2024-02-29 ', '2024-02-29'],
    ['2023-02-29', undefined],
    ['2024-13-01', undefined],
    ['13/1/2025', undefined],
    ['March 4', undefined],
    ['', undefined],
  ])('reads %j as %s', (text, day) => {
    expect(parseDay(text)).toBe(day);
  });
});

describe('purchaseTimestamp', () => {
  it.each([
    ['2024-05-01', '2024-05-01T00:00:00.000Z'],
    ['2024-02-29', '2024-02-29T00:00:00.000Z'],
    ['2023-02-29', undefined],
    ['2024-13-01', undefined],
    ['2024-5-1', undefined],
    ['', undefined],
  ])('turns %j into %s', (day, stamp) => {
    expect(purchaseTimestamp(day)).toBe(stamp);
  });

  it("starts the form at the machine's calendar day", () => {
    const late = new Date(2024, 4, 1, 23, 30);
    expect(todayLocal(late)).toBe('2024-05-01');
  });
});

describe('readHolding', () => {
  const valid: HoldingTexts = { symbol: ' aapl ', shares: '10', cost: '150.5', date: '2024-05-01', notes: '' };
  const now = new Date(2024, 4, 1, 12);

  it.each([
    [{ symbol: '  ', shares: 'x', cost: '-1' }, 'Symbol is required'],
    [{ shares: 'ten', cost: '-1' }, 'Shares must be positive'],
    [{ shares: '0' }, 'Shares must be positive'],
    [{ shares: '-2' }, 'Shares must be positive'],
    [{ shares: '1e999' }, 'Shares must be positive'],
    [{ shares: '10 shares' }, 'Shares must be positive'],
    [{ shares: '1.5.2' }, 'Shares must be positive'],
    [{ cost: '-0.01' }, 'Cost basis must be a number'],
    [{ cost: '' }, 'Cost basis must be a number'],
    [{ cost: '12abc' }, 'Cost basis must be a number'],
    [{ date: '' }, 'Purchase date is required'],
    [{ date: '2024-02-30' }, 'Purchase date must be a valid date'],
    [{ date: '2024-05-02' }, 'Purchase date cannot be in the future'],
  ])('refuses %j with %s', (change, message) => {
    expect(readHolding({ ...valid, ...change }, now)).toEqual({ error: message });
  });

  it('builds the holding with an upper-cased symbol, a cost of 0 allowed and blank notes left out', () => {
    expect(readHolding({ ...valid, cost: '0', notes: '   ' }, now)).toEqual({
      holding: { symbol: 'AAPL', shares: 10, costBasis: 0, purchasedAt: '2024-05-01T00:00:00.000Z' },
    });
    expect(readHolding({ ...valid, shares: '1,500', notes: ' lot 1 ' }, now)).toMatchObject({
      holding: { shares: 1500, notes: 'lot 1' },
    });
  });
});
