import { describe, expect, it } from 'vitest';
import { leadingNumber, purchaseTimestamp, readHolding, todayUtc, type HoldingTexts } from './holding-input';

describe('leadingNumber', () => {
  it.each([
    ['10', 10],
    ['  2.5', 2.5],
    ['10 shares', 10],
    ['1,500', 1],
    ['-3', -3],
    ['+4', 4],
    ['.5', 0.5],
    ['1e3x', 1000],
    ['7.', 7],
  ])('reads %j as %d', (text, value) => {
    expect(leadingNumber(text)).toBe(value);
  });

  it.each(['', '   ', 'abc', '.', '-', '$5'])('reads %j as not a number', (text) => {
    expect(leadingNumber(text)).toBeNaN();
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

  it('starts the form at the current UTC day', () => {
    expect(todayUtc(new Date('2024-05-01T23:30:00-05:00'))).toBe('2024-05-02');
  });
});

describe('readHolding', () => {
  const valid: HoldingTexts = { symbol: ' aapl ', shares: '10', cost: '150.5', date: '2024-05-01', notes: '' };

  it.each([
    [{ symbol: '  ', shares: 'x', cost: '-1' }, 'Symbol is required'],
    [{ shares: 'ten', cost: '-1' }, 'Shares must be positive'],
    [{ shares: '0' }, 'Shares must be positive'],
    [{ shares: '-2' }, 'Shares must be positive'],
    [{ shares: '1e999' }, 'Shares must be positive'],
    [{ cost: '-0.01' }, 'Cost basis must be a number'],
    [{ cost: '' }, 'Cost basis must be a number'],
    [{ date: '' }, 'Purchase date is required'],
    [{ date: '2024-02-30' }, 'Purchase date must be a valid date'],
  ])('refuses %j with %s', (change, message) => {
    expect(readHolding({ ...valid, ...change })).toEqual({ error: message });
  });

  it('builds the holding with an upper-cased symbol, a cost of 0 allowed and blank notes left out', () => {
    expect(readHolding({ ...valid, cost: '0', notes: '   ' })).toEqual({
      holding: { symbol: 'AAPL', shares: 10, costBasis: 0, purchasedAt: '2024-05-01T00:00:00.000Z' },
    });
    expect(readHolding({ ...valid, shares: '1,500', notes: ' lot 1 ' })).toMatchObject({
      holding: { shares: 1, notes: 'lot 1' },
    });
  });
});
