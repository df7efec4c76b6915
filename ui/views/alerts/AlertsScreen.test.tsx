import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ALERTS_KEY, loadAlerts, type PriceAlert } from '../../api/alert-store';
import { evaluateAlerts, stopAlertEngine } from '../../alerts/engine';
import { setBridgeForTests } from '../../native/bridge';
import { answerWith, requests } from '../../testing/fake-http';
import { fakeNotifications, installFakeNotifications, shown } from '../../testing/fake-notification';
import { resetFakes } from '../../testing/reset';
import { refuseStorageWrites } from '../../testing/storage';
import { AlertsScreen } from './AlertsScreen';
import { parsePrice } from './parse-price';

vi.mock('../../native/http', () => import('../../testing/fake-http'));

const BANNER = "Notifications are off. Alerts can't fire without permission.";
const symbolInput = () => screen.getByPlaceholderText('Symbol') as HTMLInputElement;
const priceInput = () => screen.getByPlaceholderText('Price') as HTMLInputElement;
/** The threshold input is named "Price", or "Percent" while a day-change kind is chosen. */
const thresholdInput = () => screen.getByRole('textbox', { name: /^(Price|Percent)$/ }) as HTMLInputElement;
const directionSelect = () => screen.getByRole('combobox', { name: 'Direction' }) as HTMLSelectElement;
const rowTexts = () => [...document.querySelectorAll('.alert-row')].map((row) => row.textContent);

function fillIn(symbol: string, price: string, direction?: string): void {
  fireEvent.input(symbolInput(), { target: { value: symbol } });
  if (direction) fireEvent.change(directionSelect(), { target: { value: direction } });
  fireEvent.input(thresholdInput(), { target: { value: price } });
}
const pressAdd = () => fireEvent.click(screen.getByRole('button', { name: 'Add' }));

beforeEach(() => {
  resetFakes();
  installFakeNotifications('denied');
  answerWith({ status: 200, body: { quotes: [{ symbol: 'AAPL', regularMarketPrice: 150 }] } });
});

afterEach(() => {
  cleanup();
  stopAlertEngine();
  setBridgeForTests();
  vi.restoreAllMocks();
});

describe('parsePrice', () => {
  it.each([
    ['187.5', 187.5],
    ['  42 ', 42],
    ['+3', 3],
    ['-3', -3],
    ['.5', 0.5],
    ['5.', 5],
    ['1e3', 1000],
    ['2.5E-1', 0.25],
    ['', 0],
    ['   ', 0],
    ['1,5', NaN],
    ['abc', NaN],
    ['0x10', NaN],
    ['Infinity', NaN],
    ['1 2', NaN],
    ['.', NaN],
    ['1e', NaN],
    ['12abc', NaN],
  ])('reads %j as %s', (text, expected) => {
    expect(parsePrice(text)).toBe(expected);
  });
});

describe('AlertsScreen', () => {
  it('shows the symbol in capitals as it is typed', () => {
    render(<AlertsScreen />);
    fireEvent.input(symbolInput(), { target: { value: 'nvda' } });
    expect(symbolInput().value).toBe('NVDA');
  });

  it('adds an alert, empties the inputs, keeps the direction and fires at once when the condition holds', async () => {
    fakeNotifications.permission = 'granted';
    render(<AlertsScreen />);
    expect(screen.getByText('No alerts yet.')).toBeTruthy();
    fillIn(' aapl ', ' 187.5 ', 'below');
    pressAdd();
    fillIn('aapl', '100');
    pressAdd();
    expect(rowTexts()).toEqual(['AAPL below 187.5armedRemove', 'AAPL below 100armedRemove']);
    expect([symbolInput().value, priceInput().value, directionSelect().value]).toEqual(['', '', 'below']);
    expect((loadAlerts() as PriceAlert[]).map((a) => [a.symbol, a.direction, a.price])).toEqual([
      ['AAPL', 'below', 187.5],
      ['AAPL', 'below', 100],
    ]);
    await waitFor(() => expect(shown.map((n) => n.title)).toContain('AAPL below 187.5'));
  });

  it('offers the day-change kinds after the price ones, stores them and says their condition in words', () => {
    render(<AlertsScreen />);
    expect([...directionSelect().options].map((o) => o.text)).toEqual([
      'crosses above',
      'crosses below',
      'day change ≥ %',
      'day change ≤ −%',
    ]);
    fillIn('aapl', '5', 'up');
    expect(thresholdInput().placeholder).toBe('Percent');
    pressAdd();
    fillIn('tsla', '2.5', 'down');
    pressAdd();
    expect(rowTexts()).toEqual(['AAPL day change ≥ 5%armedRemove', 'TSLA day change ≤ −2.5%armedRemove']);
    const [up] = loadAlerts();
    expect(Object.keys(up)).toEqual(['symbol', 'kind', 'direction', 'percent', 'id', 'createdAt']);
    expect(loadAlerts().map((a) => [a.symbol, a.kind, a.direction, 'percent' in a && a.percent])).toEqual([
      ['AAPL', 'dayChange', 'up', 5],
      ['TSLA', 'dayChange', 'down', 2.5],
    ]);
  });

  it('keeps two alerts with the same symbol, direction and threshold apart', () => {
    render(<AlertsScreen />);
    for (let i = 0; i < 2; i++) {
      fillIn('MSFT', '300');
      pressAdd();
    }
    const ids = loadAlerts().map((a) => a.id);
    expect(rowTexts()).toHaveLength(2);
    expect(new Set(ids).size).toBe(2);
  });

  it.each([
    ['a zero price', 'AAPL', '0'],
    ['a negative price', 'AAPL', '-5'],
    ['an empty price', 'AAPL', ''],
    ['a decimal comma', 'AAPL', '1,5'],
    ['a word', 'AAPL', 'ten'],
    ['an exponent too large', 'AAPL', '1e999'],
    ['a blank symbol', '   ', '100'],
  ])('ignores %s silently and keeps the inputs', async (_, symbol, price) => {
    render(<AlertsScreen />);
    fillIn(symbol, price);
    pressAdd();
    await Promise.resolve();
    expect(localStorage.getItem(ALERTS_KEY)).toBeNull();
    expect(screen.getByText('No alerts yet.')).toBeTruthy();
    expect([symbolInput().value, priceInput().value]).toEqual([symbol.toUpperCase(), price]);
    expect(requests).toHaveLength(0);
  });

  it('does nothing when Enter is pressed in an input', () => {
    render(<AlertsScreen />);
    fillIn('AAPL', '100');
    fireEvent.keyDown(priceInput(), { key: 'Enter' });
    expect(loadAlerts()).toEqual([]);
  });

  it('shows each stored alert with its stored direction word, threshold and firing state', () => {
    const firedAt = Date.UTC(2026, 2, 3, 14, 5);
    localStorage.setItem(
      ALERTS_KEY,
      JSON.stringify([
        { symbol: 'AAPL', direction: 'above', price: 200, id: 'a', createdAt: 1 },
        { symbol: 'TSLA', direction: 'below', price: 0.0000001, id: 'b', createdAt: 2, lastFiredAt: firedAt },
        { symbol: 'MSFT', direction: 'below', price: 310.25, id: 'c', createdAt: 3, lastFiredAt: 0 },
      ]),
    );
    render(<AlertsScreen />);
    // Long past its cooldown, the fired alert is armed again; the exact time is its tooltip.
    expect(rowTexts()).toEqual([
      'AAPL above 200armedRemove',
      'TSLA below 0.0000001armedRemove',
      'MSFT below 310.25armedRemove',
    ]);
    const states = [...document.querySelectorAll('.alert-row-state')].map((s) => s.getAttribute('title'));
    expect(states).toEqual([null, `last fired ${new Date(firedAt).toLocaleString()}`, null]);
  });

  describe('while an alert cools down', () => {
    const NOW = Date.UTC(2026, 0, 5, 15, 0, 0);
    const HOUR = 3_600_000;
    beforeEach(() => vi.useFakeTimers({ now: NOW, toFake: ['Date', 'setInterval', 'clearInterval'] }));
    afterEach(() => vi.useRealTimers());

    it.each([
      [0, 'fired just now · rearms 4h'],
      [30 * 60_000, 'fired 30m ago · rearms 4h'],
      [2 * HOUR, 'fired 2h ago · rearms 2h'],
      [4 * HOUR - 30 * 60_000, 'fired 4h ago · rearms 30m'],
      [4 * HOUR - 1000, 'fired 4h ago · rearms 1m'],
      [4 * HOUR, 'armed'],
    ])('fired %i ms ago reads %j', (ago, state) => {
      localStorage.setItem(
        ALERTS_KEY,
        JSON.stringify([
          { symbol: 'AAPL', direction: 'above', price: 1, id: 'a', createdAt: 1, lastFiredAt: NOW - ago },
        ]),
      );
      render(<AlertsScreen />);
      expect(document.querySelector('.alert-row-state')?.textContent).toBe(state);
    });

    it('moves the times on each minute', () => {
      localStorage.setItem(
        ALERTS_KEY,
        JSON.stringify([
          { symbol: 'AAPL', direction: 'above', price: 1, id: 'a', createdAt: 1, lastFiredAt: NOW - 10 * 60_000 },
        ]),
      );
      render(<AlertsScreen />);
      act(() => {
        vi.advanceTimersByTime(5 * 60_000);
      });
      expect(document.querySelector('.alert-row-state')?.textContent).toBe('fired 15m ago · rearms 4h');
      act(() => {
        vi.advanceTimersByTime(4 * HOUR - 15 * 60_000);
      });
      expect(document.querySelector('.alert-row-state')?.textContent).toBe('armed');
    });
  });

  it('shows a firing of the engine at once and marks the row for the rest of the session', async () => {
    fakeNotifications.permission = 'granted';
    answerWith({ status: 200, body: { quotes: [{ symbol: 'AAPL', regularMarketPrice: 150 }] } });
    localStorage.setItem(
      ALERTS_KEY,
      JSON.stringify([
        { symbol: 'AAPL', direction: 'above', price: 100, id: 'a', createdAt: 1 },
        { symbol: 'AAPL', direction: 'above', price: 500, id: 'b', createdAt: 2 },
      ]),
    );
    const { unmount } = render(<AlertsScreen />);
    await evaluateAlerts();
    await waitFor(() => expect(rowTexts()[0]).toBe('AAPL above 100fired just now · rearms 4hRemove'));
    const marked = () =>
      [...document.querySelectorAll('.alert-row')].map((r) => r.classList.contains('alert-row-fired'));
    expect(marked()).toEqual([true, false]);
    unmount();
    render(<AlertsScreen />);
    expect(marked()).toEqual([true, false]);
  });

  it('removes a row without restarting the engine', async () => {
    localStorage.setItem(
      ALERTS_KEY,
      JSON.stringify([
        { symbol: 'AAPL', direction: 'above', price: 200, id: 'a', createdAt: 1 },
        { symbol: 'TSLA', direction: 'below', price: 100, id: 'b', createdAt: 2 },
      ]),
    );
    render(<AlertsScreen />);
    fireEvent.click(screen.getAllByRole('button', { name: 'Remove' })[0]);
    expect(rowTexts()).toEqual(['TSLA below 100armedRemove']);
    expect(loadAlerts().map((a) => a.id)).toEqual(['b']);
    await Promise.resolve();
    expect([requests.length, fakeNotifications.requests]).toEqual([0, 0]);
  });

  it('changes nothing on screen and does not restart the engine when the store refuses a write', async () => {
    localStorage.setItem(
      ALERTS_KEY,
      JSON.stringify([{ symbol: 'AAPL', direction: 'above', price: 1, id: 'a', createdAt: 1 }]),
    );
    render(<AlertsScreen />);
    refuseStorageWrites();
    fillIn('msft', '10');
    pressAdd();
    fireEvent.click(screen.getByRole('button', { name: 'Remove' }));
    await Promise.resolve();
    expect(rowTexts()).toEqual(['AAPL above 1armedRemove']);
    expect([symbolInput().value, priceInput().value]).toEqual(['MSFT', '10']);
    expect([requests.length, fakeNotifications.requests]).toEqual([0, 0]);
  });
});

describe('the permission banner', () => {
  it('shows until the opening query answers yes', async () => {
    fakeNotifications.permission = 'granted';
    render(<AlertsScreen />);
    expect(screen.getByText(BANNER)).toBeTruthy();
    await waitFor(() => expect(screen.queryByText(BANNER)).toBeNull());
  });

  it('asks the shell while the permission is still "default"', async () => {
    installFakeNotifications('default');
    render(<AlertsScreen />);
    await waitFor(() => expect(screen.queryByText(BANNER)).toBeNull());
    expect(fakeNotifications.queries).toBe(1);
  });

  it.each([
    ['granted', false],
    ['denied', true],
    ['default', true],
  ])('after "Enable" answered %j is %s', async (answer, bannerStays) => {
    fakeNotifications.requestAnswer = answer;
    render(<AlertsScreen />);
    fireEvent.click(screen.getByRole('button', { name: 'Enable' }));
    await waitFor(() => expect(fakeNotifications.requests).toBe(1));
    await Promise.resolve();
    expect(Boolean(screen.queryByText(BANNER))).toBe(bannerStays);
  });

  it('stays when the request fails', async () => {
    fakeNotifications.requestAnswer = () => Promise.reject(new Error('no notification service'));
    render(<AlertsScreen />);
    fireEvent.click(screen.getByRole('button', { name: 'Enable' }));
    await waitFor(() => expect(fakeNotifications.requests).toBe(1));
    await Promise.resolve();
    expect(screen.getByText(BANNER)).toBeTruthy();
  });
});
