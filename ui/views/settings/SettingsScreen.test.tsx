import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ALERTS_KEY } from '../../api/alert-store';
import { loadSettings, SETTINGS_KEY } from '../../api/settings';
import { stopAlertEngine } from '../../alerts/engine';
import { setBridgeForTests } from '../../native/bridge';
import { answerWith, requests } from '../../testing/fake-http';
import { installFakeNotifications } from '../../testing/fake-notification';
import { resetFakes } from '../../testing/reset';
import { refuseStorageWrites } from '../../testing/storage';
import { editedRefreshSeconds } from './refresh-seconds';
import { SettingsScreen } from './SettingsScreen';
import { answersArrive } from '../../testing/answers';

vi.mock('../../native/http', () => import('../../testing/fake-http'));

const apiInput = () => screen.getByRole('textbox', { name: /API base/ }) as HTMLInputElement;
const intervalInput = () => screen.getByRole('spinbutton', { name: /Refresh interval/ }) as HTMLInputElement;
const save = () => fireEvent.click(screen.getByRole('button', { name: 'Save' }));
const notice = () => screen.queryByText('Saved.');
const quoteRequests = () => requests.filter((r) => r.url.includes('/api/quote/batch')).length;

beforeEach(() => {
  resetFakes();
  installFakeNotifications('granted');
  answerWith({ status: 200, body: { quotes: [] } });
  localStorage.setItem(
    ALERTS_KEY,
    JSON.stringify([{ symbol: 'AAPL', direction: 'above', price: 1, id: 'a', createdAt: 1 }]),
  );
  vi.useFakeTimers();
});

afterEach(() => {
  cleanup();
  stopAlertEngine();
  setBridgeForTests();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('editedRefreshSeconds', () => {
  it.each([
    ['60', 60],
    ['5', 5],
    ['-5', -5],
    ['20.5', 20.5],
    ['0', 30],
    ['', 30],
    ['abc', 30],
  ])('reads %j as %s', (text, expected) => {
    expect(editedRefreshSeconds(text)).toBe(expected);
  });
});

describe('SettingsScreen', () => {
  it('shows the stored settings and the default origin in the hint', () => {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ apiBase: 'https://api.example.com', refreshSeconds: 45 }));
    render(<SettingsScreen />);
    expect([apiInput().value, intervalInput().value]).toEqual(['https://api.example.com', '45']);
    expect(intervalInput().min).toBe('15');
    expect(
      screen.getByText(
        'The desktop app calls this origin for quotes, charts, and search. Defaults to http://localhost:3000.',
      ),
    ).toBeTruthy();
  });

  it('puts 30 into the interval field at once for 0 or an empty entry, and keeps other values as typed', () => {
    render(<SettingsScreen />);
    for (const [typed, shows] of [
      ['0', '30'],
      ['5', '5'],
      ['', '30'],
      ['20.5', '20.5'],
    ]) {
      fireEvent.input(intervalInput(), { target: { value: typed } });
      expect(intervalInput().value).toBe(shows);
    }
  });

  it('stores nothing until Save, then stores the edits as typed and keeps unrelated members', () => {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ theme: 'dark' }));
    render(<SettingsScreen />);
    fireEvent.input(apiInput(), { target: { value: ' https://api.example.com// ' } });
    fireEvent.input(intervalInput(), { target: { value: '5' } });
    expect(JSON.parse(localStorage.getItem(SETTINGS_KEY)!)).toEqual({ theme: 'dark' });
    save();
    expect(JSON.parse(localStorage.getItem(SETTINGS_KEY)!)).toEqual({
      theme: 'dark',
      apiBase: ' https://api.example.com// ',
      refreshSeconds: 5,
      baseCurrency: 'USD',
    });
  });

  it('offers the base currencies, reads old settings without one as USD and saves the choice', () => {
    render(<SettingsScreen />);
    const select = screen.getByRole('combobox', { name: /Base currency/ }) as HTMLSelectElement;
    expect([...select.options].map((option) => option.value)).toEqual(['USD', 'EUR', 'GBP', 'JPY', 'CHF']);
    expect(select.value).toBe('USD');
    fireEvent.change(select, { target: { value: 'EUR' } });
    save();
    expect(JSON.parse(localStorage.getItem(SETTINGS_KEY)!).baseCurrency).toBe('EUR');
    expect(loadSettings().baseCurrency).toBe('EUR');
  });

  it('restarts the engine on the saved interval: at once, then 60 s later', async () => {
    render(<SettingsScreen />);
    fireEvent.input(intervalInput(), { target: { value: '60' } });
    save();
    await answersArrive();
    expect(quoteRequests()).toBe(1);
    await vi.advanceTimersByTimeAsync(59_999);
    expect(quoteRequests()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(quoteRequests()).toBe(2);
  });

  it('shows "Saved." for 1.5 s after a save, and a quick second save does not extend it', () => {
    render(<SettingsScreen />);
    expect(notice()).toBeNull();
    save();
    expect(notice()).toBeTruthy();
    act(() => {
      vi.advanceTimersByTime(1000);
    });
    save();
    act(() => {
      vi.advanceTimersByTime(499);
    });
    expect(notice()).toBeTruthy();
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(notice()).toBeNull();
    // Once the second save's own timer has run, a new save shows the notice for 1.5 s again.
    act(() => {
      vi.advanceTimersByTime(1000);
    });
    save();
    act(() => {
      vi.advanceTimersByTime(1499);
    });
    expect(notice()).toBeTruthy();
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(notice()).toBeNull();
  });

  it('ends the save when the store refuses it: no restart, no notice, the edits stay', async () => {
    render(<SettingsScreen />);
    fireEvent.input(intervalInput(), { target: { value: '90' } });
    refuseStorageWrites();
    save();
    await answersArrive();
    expect(notice()).toBeNull();
    expect(quoteRequests()).toBe(0);
    expect(intervalInput().value).toBe('90');
    expect(loadSettings().refreshSeconds).toBe(30);
  });
});
