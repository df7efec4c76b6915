// What each kind of alert watches in a quote, when it holds, and how it is put into words.
// A stored alert without a kind is a price alert.
import type { Alert } from '../api/alert-store';
import type { Quote } from '../api/market-types';
import { formatSigned } from '../kit/format';
import { thresholdText } from './threshold-text';

/** The figures of a quote that alerts look at; absent when the quote does not carry them. */
export interface AlertFigures {
  price?: number;
  changePercent?: number;
}

export function alertFigures(quote: Quote): AlertFigures {
  const price = quote.regularMarketPrice;
  const change = quote.regularMarketChangePercent;
  return {
    price: typeof price === 'number' ? price : undefined,
    changePercent: typeof change === 'number' ? change : undefined,
  };
}

/** Inclusive everywhere: a figure equal to the threshold satisfies the condition. */
export function conditionHolds(alert: Alert, figures: AlertFigures): boolean {
  if (figures.price === undefined) return false;
  if (alert.kind === 'dayChange') {
    const change = figures.changePercent;
    if (change === undefined || typeof alert.percent !== 'number') return false;
    return alert.direction === 'up' ? change >= alert.percent : change <= -alert.percent;
  }
  // Any direction other than "above" counts as "below", as it always has.
  return alert.direction === 'above' ? figures.price >= alert.price : figures.price <= alert.price;
}

/** "AAPL above 200", or for a day's move "AAPL up 5.2% today". */
export function alertTitle(alert: Alert, figures: AlertFigures): string {
  if (alert.kind === 'dayChange') {
    const size = formatSigned(Math.abs(figures.changePercent ?? 0), 1).slice(1);
    return `${alert.symbol} ${alert.direction === 'up' ? 'up' : 'down'} ${size}% today`;
  }
  return `${alert.symbol} ${alert.direction} ${thresholdText(alert.price)}`;
}

/** "Now 187.46 — alert triggered.": two decimals of the exact value, ties away from zero. */
export function alertBody(price: number): string {
  return `Now ${formatSigned(price, 2).slice(1)} — alert triggered.`;
}

/** The condition as the alerts screen lists it: "above 200", "day change ≥ 5%", "day change ≤ −5%". */
export function conditionText(alert: Alert): string {
  if (alert.kind === 'dayChange') {
    const size = thresholdText(alert.percent);
    return alert.direction === 'up' ? `day change ≥ ${size}%` : `day change ≤ −${size}%`;
  }
  return `${alert.direction} ${thresholdText(alert.price)}`;
}
