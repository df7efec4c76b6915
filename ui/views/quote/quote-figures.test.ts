import { describe, expect, it } from 'vitest';
import type { Quote, QuoteSummary } from '../../api/market-types';
import {
  consensusLabel,
  formatSummaryDate,
  fractionPercent,
  plainPercent,
  quoteFigures,
  upsidePercent,
} from './quote-figures';

const FEB_10_2025_UTC = Date.UTC(2025, 1, 10) / 1000;
// The same instant is still Feb 9 in a time zone west of UTC.
const feb10Locally = new Date(FEB_10_2025_UTC * 1000).getTimezoneOffset() <= 0 ? 'Feb 10, 2025' : 'Feb 9, 2025';

describe('formatSummaryDate', () => {
  it.each([
    ['seconds', FEB_10_2025_UTC, feb10Locally],
    ['milliseconds', FEB_10_2025_UTC * 1000, feb10Locally],
    ['a raw object', { raw: FEB_10_2025_UTC, fmt: '2025-02-10' }, feb10Locally],
    ['absent', undefined, '—'],
    ['null', null, '—'],
    ['text', '2025-02-10', '—'],
    ['a raw text', { raw: '1739145600' }, '—'],
    ['beyond the calendar', 9e15, '—'],
    ['far before it', -9e12, '—'],
  ])('%s', (_, value, expected) => {
    expect(formatSummaryDate(value as never)).toBe(expected);
  });

  it('writes the day at midday local time without moving it', () => {
    const noon = new Date(2024, 6, 4, 12).getTime() / 1000;
    expect(formatSummaryDate(noon)).toBe('Jul 4, 2024');
  });
});

describe('consensusLabel', () => {
  it.each([
    [1, 'Strong Buy'],
    [1.49, 'Strong Buy'],
    [1.5, 'Buy'],
    [2.5, 'Hold'],
    [3.2, 'Hold'],
    [4, 'Sell'],
    [5.49, 'Strong Sell'],
    [0.4, '—'],
    [0.5, 'Strong Buy'],
    [5.6, '—'],
    [-1, '—'],
    [undefined, '—'],
    [Number.NaN, '—'],
  ])('%s reads %s', (mean, label) => {
    expect(consensusLabel(mean)).toBe(label);
  });
});

describe('percent texts', () => {
  it.each([
    [fractionPercent(0.0044, 2), '+0.44%'],
    [fractionPercent(0.153, 1), '+15.3%'],
    [fractionPercent(0, 1), '+0.0%'],
    [fractionPercent(-0.0512, 1), '-5.1%'],
    [fractionPercent(undefined, 1), '—'],
    [plainPercent(0.61), '0.61%'],
    [plainPercent(3), '3.00%'],
    [plainPercent(undefined), '—'],
  ])('%s is %s', (text, expected) => {
    expect(text).toBe(expected);
  });
});

describe('upsidePercent', () => {
  it.each([
    [180, 200, 11.11],
    [200, 180, -10],
    [undefined, 200, undefined],
    [180, undefined, undefined],
    [0, 200, undefined],
    [180, 0, undefined],
  ])('price %s, target %s', (price, target, upside) => {
    const value = upsidePercent(price, target);
    if (upside === undefined) expect(value).toBeUndefined();
    else expect(value).toBeCloseTo(upside, 2);
  });
});

describe('quoteFigures', () => {
  it('is empty without quote or summary', () => {
    const figures = quoteFigures(undefined, undefined);
    expect(figures).toMatchObject({ sector: '', industry: '', website: '', businessSummary: '', exDividendDate: '—' });
    expect(figures.price).toBeUndefined();
    expect(figures.marketCap).toBeUndefined();
    expect(figures.breakdown).toBeUndefined();
  });

  it('takes the quote first and the summary where the quote has nothing', () => {
    const quote: Quote = {
      symbol: 'X',
      marketCap: 5e9,
      trailingPE: null,
      dividendYield: undefined,
      averageDailyVolume3Month: 9,
    };
    const summary: QuoteSummary = {
      summaryDetail: {
        marketCap: 1,
        trailingPE: { raw: 21.5 },
        forwardPE: 19,
        dividendYield: 0.01,
        averageVolume: 7,
        beta: 1.1,
      },
      defaultKeyStatistics: { beta: 0.9, profitMargins: 0.2 },
      financialData: { profitMargins: 'n/a' },
    };
    expect(quoteFigures(quote, summary)).toMatchObject({
      marketCap: 5e9,
      trailingPE: 21.5,
      forwardPE: 19,
      dividendYield: 0.01,
      avgVolume3m: 7,
      beta: 0.9,
      profitMargin: 0.2,
    });
    expect(quoteFigures(quote, { summaryDetail: {} })).toMatchObject({ avgVolume3m: 9, marketCap: 5e9 });
  });

  it('reads numbers, raw objects and nothing else', () => {
    const summary = {
      financialData: {
        targetMeanPrice: { raw: 200, fmt: '200.00' },
        targetHighPrice: { raw: '250' },
        targetLowPrice: '150',
        numberOfAnalystOpinions: 12,
        grossMargins: { fmt: '45%' },
      },
      assetProfile: {
        sector: 'Technology',
        industry: 7,
        website: 'https://example.com',
        fullTimeEmployees: { raw: 1000 },
      },
    } as unknown as QuoteSummary;
    const figures = quoteFigures({ symbol: 'X', regularMarketPrice: 180 }, summary);
    expect(figures).toMatchObject({
      targetMean: 200,
      analystCount: 12,
      sector: 'Technology',
      industry: '',
      employees: 1000,
    });
    expect(figures.targetHigh).toBeUndefined();
    expect(figures.targetLow).toBeUndefined();
    expect(figures.grossMargin).toBeUndefined();
    expect(figures.upside).toBeCloseTo(11.11, 2);
  });

  it('takes the first entry of the rating trend as the breakdown', () => {
    const first = { strongBuy: 10, buy: 5 };
    expect(quoteFigures(undefined, { recommendationTrend: { trend: [first, { hold: 3 }] } }).breakdown).toBe(first);
    expect(quoteFigures(undefined, { recommendationTrend: { trend: [] } }).breakdown).toBeUndefined();
    expect(quoteFigures(undefined, { recommendationTrend: { trend: null } }).breakdown).toBeUndefined();
    expect(quoteFigures(undefined, { recommendationTrend: null }).breakdown).toBeUndefined();
  });
});
