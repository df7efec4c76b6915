import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ALERTS_KEY, addAlert, addDayChangeAlert, loadAlerts, removeAlert, type Alert } from '../api/alert-store';
import { SETTINGS_KEY } from '../api/settings';
import { setBridgeForTests } from '../native/bridge';
import { answerWith, requests, type FakeAnswer } from '../testing/fake-http';
import { fakeNotifications, installFakeNotifications, shown } from '../testing/fake-notification';
import { resetFakes } from '../testing/reset';
import { refuseStorageWrites } from '../testing/storage';
import { firedThisSession } from './fired-alerts';
import { ALERT_COOLDOWN_MS, evaluateAlerts, evaluationIntervalMs, startAlertEngine, stopAlertEngine } from './engine';
import { answersArrive } from '../testing/answers';

vi.mock('../native/http', () => import('../testing/fake-http'));

const NOW = Date.UTC(2026, 0, 5, 15, 0, 0);

function storeAlerts(alerts: Partial<Alert>[]): void {
  const full = alerts.map((a, i) => ({
    symbol: 'AAPL',
    direction: 'above',
    price: 100,
    id: `id-${i}`,
    createdAt: 1,
    ...a,
  }));
  localStorage.setItem(ALERTS_KEY, JSON.stringify(full));
}

function quotesAnswer(quotes: object[]): void {
  answerWith({ status: 200, body: { quotes } });
}

const quoteRequests = () => requests.filter((r) => r.url.includes('/api/quote/batch'));

beforeEach(() => {
  resetFakes();
  installFakeNotifications('granted');
  vi.useFakeTimers({ now: NOW });
});

afterEach(() => {
  stopAlertEngine();
  setBridgeForTests();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('evaluateAlerts', () => {
  const fires = (title: string, body: string) => ({ title, body });
  it.each<[string, Partial<Alert>, object, ReturnType<typeof fires> | null]>([
    [
      'above, price at the threshold',
      { direction: 'above', price: 100 },
      { regularMarketPrice: 100 },
      fires('AAPL above 100', 'Now 100.00 — alert triggered.'),
    ],
    [
      'below, price at the threshold',
      { direction: 'below', price: 100 },
      { regularMarketPrice: 100 },
      fires('AAPL below 100', 'Now 100.00 — alert triggered.'),
    ],
    ['above, price just under', { direction: 'above', price: 100 }, { regularMarketPrice: 99.99 }, null],
    ['below, price just over', { direction: 'below', price: 100 }, { regularMarketPrice: 100.01 }, null],
    [
      'a fractional threshold and price',
      { direction: 'below', price: 187.5 },
      { regularMarketPrice: 187.456 },
      fires('AAPL below 187.5', 'Now 187.46 — alert triggered.'),
    ],
    [
      'a tiny threshold',
      { price: 1e-7 },
      { regularMarketPrice: 0.125 },
      fires('AAPL above 0.0000001', 'Now 0.13 — alert triggered.'),
    ],
    [
      'a price rounded on its exact value',
      { price: 1 },
      { regularMarketPrice: 1.005 },
      fires('AAPL above 1', 'Now 1.00 — alert triggered.'),
    ],
    [
      'fired just under four hours ago',
      { lastFiredAt: NOW - ALERT_COOLDOWN_MS + 1 },
      { regularMarketPrice: 150 },
      null,
    ],
    [
      'fired exactly four hours ago',
      { lastFiredAt: NOW - ALERT_COOLDOWN_MS },
      { regularMarketPrice: 150 },
      fires('AAPL above 100', 'Now 150.00 — alert triggered.'),
    ],
    [
      'a lastFiredAt of 0',
      { lastFiredAt: 0 },
      { regularMarketPrice: 150 },
      fires('AAPL above 100', 'Now 150.00 — alert triggered.'),
    ],
    [
      'a quote symbol in another case',
      { symbol: 'BRK.B' },
      { symbol: 'brk.b', regularMarketPrice: 150 },
      fires('BRK.B above 100', 'Now 150.00 — alert triggered.'),
    ],
    ['a quote without a price', {}, { regularMarketPrice: null }, null],
    ['no quote for the symbol', {}, { symbol: 'MSFT', regularMarketPrice: 150 }, null],
  ])('%s', async (_, alert, quote, expected) => {
    storeAlerts([alert]);
    quotesAnswer([{ symbol: alert.symbol ?? 'AAPL', ...quote }]);
    vi.setSystemTime(NOW);
    await evaluateAlerts();
    expect(shown).toEqual(expected ? [expected] : []);
    const stored = loadAlerts()[0];
    expect(stored.lastFiredAt).toBe(expected ? NOW : alert.lastFiredAt);
  });

  const dayChange = (direction: 'up' | 'down', percent: number, more: Partial<Alert> = {}) =>
    ({ kind: 'dayChange', direction, percent, price: undefined, ...more }) as Partial<Alert>;
  it.each<[string, Partial<Alert>, object, ReturnType<typeof fires> | null]>([
    [
      'up, change at the threshold',
      dayChange('up', 5),
      { regularMarketPrice: 187.456, regularMarketChangePercent: 5 },
      fires('AAPL up 5.0% today', 'Now 187.46 — alert triggered.'),
    ],
    [
      'up, change above the threshold',
      dayChange('up', 5),
      { regularMarketPrice: 187.456, regularMarketChangePercent: 5.2 },
      fires('AAPL up 5.2% today', 'Now 187.46 — alert triggered.'),
    ],
    ['up, change just under', dayChange('up', 5), { regularMarketPrice: 1, regularMarketChangePercent: 4.99 }, null],
    [
      'up, on a fall of the same size',
      dayChange('up', 5),
      { regularMarketPrice: 1, regularMarketChangePercent: -6 },
      null,
    ],
    [
      'down, change at the threshold',
      dayChange('down', 3),
      { regularMarketPrice: 90, regularMarketChangePercent: -3 },
      fires('AAPL down 3.0% today', 'Now 90.00 — alert triggered.'),
    ],
    [
      'down, change below the threshold',
      dayChange('down', 3),
      { regularMarketPrice: 90, regularMarketChangePercent: -7.25 },
      fires('AAPL down 7.3% today', 'Now 90.00 — alert triggered.'),
    ],
    [
      'down, change just over',
      dayChange('down', 3),
      { regularMarketPrice: 90, regularMarketChangePercent: -2.99 },
      null,
    ],
    [
      'down, on a rise of the same size',
      dayChange('down', 3),
      { regularMarketPrice: 90, regularMarketChangePercent: 3 },
      null,
    ],
    ['a quote without a change', dayChange('up', 5), { regularMarketPrice: 90 }, null],
    ['a quote without a price', dayChange('up', 5), { regularMarketChangePercent: 9 }, null],
    [
      'fired just under four hours ago',
      dayChange('up', 5, { lastFiredAt: NOW - ALERT_COOLDOWN_MS + 1 }),
      { regularMarketPrice: 90, regularMarketChangePercent: 9 },
      null,
    ],
    [
      'fired exactly four hours ago',
      dayChange('up', 5, { lastFiredAt: NOW - ALERT_COOLDOWN_MS }),
      { regularMarketPrice: 90, regularMarketChangePercent: 9 },
      fires('AAPL up 9.0% today', 'Now 90.00 — alert triggered.'),
    ],
    [
      'a stored price alert without a kind, whatever the change',
      { direction: 'above', price: 100 },
      { regularMarketPrice: 99, regularMarketChangePercent: 50 },
      null,
    ],
    [
      'a stored price alert without a kind, on its price',
      { direction: 'below', price: 100 },
      { regularMarketPrice: 99, regularMarketChangePercent: 50 },
      fires('AAPL below 100', 'Now 99.00 — alert triggered.'),
    ],
  ])('day change: %s', async (_, alert, quote, expected) => {
    storeAlerts([alert]);
    quotesAnswer([{ symbol: 'AAPL', ...quote }]);
    await evaluateAlerts();
    expect(shown).toEqual(expected ? [expected] : []);
    expect(loadAlerts()[0].lastFiredAt).toBe(expected ? NOW : alert.lastFiredAt);
  });

  it('fires price and day-change alerts on one symbol from one quote request, each on its own', async () => {
    addAlert('aapl', 'above', 100);
    addDayChangeAlert('aapl', 'down', 2);
    addDayChangeAlert('aapl', 'up', 2);
    quotesAnswer([{ symbol: 'AAPL', regularMarketPrice: 150, regularMarketChangePercent: -2.5 }]);
    await evaluateAlerts();
    expect(quoteRequests()).toHaveLength(1);
    expect(shown.map((n) => n.title)).toEqual(['AAPL above 100', 'AAPL down 2.5% today']);
    expect(loadAlerts().map((a) => a.lastFiredAt)).toEqual([NOW, NOW, undefined]);
    expect(loadAlerts().filter((a) => firedThisSession(a.id))).toHaveLength(2);
  });

  it('asks once for the distinct symbols in order of first appearance and judges each alert alone', async () => {
    storeAlerts([
      { symbol: 'MSFT', direction: 'below', price: 50 },
      { symbol: 'AAPL', direction: 'above', price: 100 },
      { symbol: 'MSFT', direction: 'above', price: 300 },
      { symbol: 'AAPL', direction: 'below', price: 200 },
    ]);
    quotesAnswer([
      { symbol: 'MSFT', regularMarketPrice: 400 },
      { symbol: 'AAPL', regularMarketPrice: 150 },
    ]);
    await evaluateAlerts();
    expect(quoteRequests().map((r) => new URL(r.url).searchParams.get('symbols'))).toEqual(['MSFT,AAPL']);
    expect(shown.map((n) => n.title)).toEqual(['AAPL above 100', 'MSFT above 300', 'AAPL below 200']);
    expect(loadAlerts().map((a) => a.lastFiredAt)).toEqual([undefined, NOW, NOW, NOW]);
  });

  it('lets a later quote for the same symbol replace an earlier one', async () => {
    storeAlerts([{ price: 100 }]);
    quotesAnswer([
      { symbol: 'AAPL', regularMarketPrice: 150 },
      { symbol: 'aapl', regularMarketPrice: 90 },
    ]);
    await evaluateAlerts();
    expect(shown).toEqual([]);
  });

  it('with no alerts makes neither a permission query or request nor a quote request', async () => {
    installFakeNotifications('default');
    await evaluateAlerts();
    installFakeNotifications('denied');
    await evaluateAlerts();
    expect([fakeNotifications.queries, fakeNotifications.requests, requests.length]).toEqual([0, 0, 0]);
  });

  it.each<[string, string, boolean | null, string, boolean]>([
    ['denied at start, granted by the request', 'denied', true, 'granted', true],
    ['denied at start, refused by the request', 'denied', true, 'denied', false],
    ['default, the shell says yes', 'default', true, 'denied', true],
    ['default, the shell gives no answer', 'default', null, 'granted', true],
    ['default, the shell says no and the request is dismissed', 'default', false, 'default', false],
  ])('permission %s', async (_, permission, queryAnswer, requestAnswer, fired) => {
    installFakeNotifications(permission);
    Object.assign(fakeNotifications, { queryAnswer, requestAnswer });
    storeAlerts([{}]);
    quotesAnswer([{ symbol: 'AAPL', regularMarketPrice: 150 }]);
    await evaluateAlerts();
    expect(shown.length).toBe(fired ? 1 : 0);
    expect(quoteRequests().length).toBe(fired ? 1 : 0);
  });

  it('ends quietly when the permission query fails', async () => {
    installFakeNotifications('default');
    fakeNotifications.queryAnswer = new Error('notification service not available');
    storeAlerts([{}]);
    await expect(evaluateAlerts()).resolves.toBeUndefined();
    expect([fakeNotifications.requests, requests.length, shown.length]).toEqual([0, 0, 0]);
  });

  it('does not bring back an alert removed while the quotes are awaited, nor lose one added', async () => {
    const added = addAlert('AAPL', 'above', 100);
    let answer!: (a: FakeAnswer) => void;
    answerWith(() => new Promise<FakeAnswer>((resolve) => (answer = resolve)));
    const pass = evaluateAlerts();
    await answersArrive();
    removeAlert(added[0].id);
    addAlert('MSFT', 'below', 10);
    answer({ status: 200, body: { quotes: [{ symbol: 'AAPL', regularMarketPrice: 150 }] } });
    await pass;
    expect(loadAlerts().map((a) => [a.symbol, a.lastFiredAt])).toEqual([['MSFT', undefined]]);
  });

  it('stops at an alert whose mark cannot be stored, leaving the rest for the next pass', async () => {
    storeAlerts([{ price: 100 }, { price: 120 }]);
    quotesAnswer([{ symbol: 'AAPL', regularMarketPrice: 150 }]);
    refuseStorageWrites();
    await expect(evaluateAlerts()).resolves.toBeUndefined();
    expect(shown.map((n) => n.title)).toEqual(['AAPL above 100']);
  });

  it('marks the alert fired even when the notification cannot be shown', async () => {
    storeAlerts([{}]);
    quotesAnswer([{ symbol: 'AAPL', regularMarketPrice: 150 }]);
    Object.defineProperty(window, 'Notification', {
      configurable: true,
      value: Object.assign(
        function () {
          throw new Error('no notification service');
        },
        { permission: 'granted' },
      ),
    });
    await evaluateAlerts();
    expect(loadAlerts()[0].lastFiredAt).toBe(NOW);
  });
});

describe('the engine timer', () => {
  beforeEach(() => {
    storeAlerts([{ price: 1e9 }]);
    quotesAnswer([{ symbol: 'AAPL', regularMarketPrice: 150 }]);
  });

  it.each([
    [5, 15_000],
    [30, 30_000],
    [20.5, 20_500],
    [-10, 15_000],
  ])('with refreshSeconds %s evaluates at once and then every %i ms', async (refreshSeconds, intervalMs) => {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ refreshSeconds }));
    startAlertEngine();
    await answersArrive();
    expect(quoteRequests().length).toBe(1);
    await vi.advanceTimersByTimeAsync(intervalMs - 1);
    expect(quoteRequests().length).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(quoteRequests().length).toBe(2);
    await vi.advanceTimersByTimeAsync(intervalMs);
    expect(quoteRequests().length).toBe(3);
  });

  it('never sets a delay the timer cannot hold, which would make it fire without pause', () => {
    expect(evaluationIntervalMs(30 * 24 * 3600)).toBe(2 ** 31 - 1);
  });

  it('keeps one timer across restarts and takes a new interval from each start', async () => {
    startAlertEngine();
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ refreshSeconds: 60 }));
    startAlertEngine();
    await answersArrive();
    expect(quoteRequests().length).toBe(2);
    await vi.advanceTimersByTimeAsync(59_999);
    expect(quoteRequests().length).toBe(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(quoteRequests().length).toBe(3);
    stopAlertEngine();
    await vi.advanceTimersByTimeAsync(600_000);
    expect(quoteRequests().length).toBe(3);
  });

  it('asks for permission again at every interval while it is refused', async () => {
    installFakeNotifications('denied');
    fakeNotifications.requestAnswer = 'denied';
    startAlertEngine();
    await answersArrive();
    expect(fakeNotifications.requests).toBe(1);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(fakeNotifications.requests).toBe(2);
    expect(requests.length).toBe(0);
  });
});
