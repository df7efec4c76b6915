import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { refuseStorageWrites } from '../testing/storage';
import { addAlert, ALERTS_KEY, loadAlerts, markAlertFired, removeAlert } from './alert-store';
import {
  addLocalWatchlistSymbol,
  loadLocalWatchlist,
  removeLocalWatchlistSymbol,
  saveLocalWatchlist,
  WATCHLIST_KEY,
} from './local-watchlist';
import { readStoredJson, writeStoredJson } from './stored-json';

const DEFAULTS = ['AAPL', 'MSFT', 'NVDA', 'GOOGL', 'TSLA'];
const stored = (key: string) => localStorage.getItem(key);

beforeEach(() => localStorage.clear());
afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('readStoredJson / writeStoredJson', () => {
  it('round-trips a value and falls back for absent, empty and unparsable text', () => {
    writeStoredJson('k', { a: [1, 'x'] });
    expect(readStoredJson('k', 'fb')).toEqual({ a: [1, 'x'] });
    expect(readStoredJson('absent', 'fb')).toBe('fb');
    localStorage.setItem('k', '');
    expect(readStoredJson('k', 'fb')).toBe('fb');
    localStorage.setItem('k', '[1,');
    expect(readStoredJson('k', 'fb')).toBe('fb');
  });
});

describe('local watchlist', () => {
  it('reads the five defaults when nothing is stored, without writing them', () => {
    expect(loadLocalWatchlist()).toEqual(DEFAULTS);
    expect(stored(WATCHLIST_KEY)).toBeNull();
  });

  it.each([
    ['not JSON', '{oops'],
    ['null', 'null'],
    ['an object', '{"a":1}'],
  ])('reads the defaults when the stored text is %s', (_, text) => {
    localStorage.setItem(WATCHLIST_KEY, text);
    expect(loadLocalWatchlist()).toEqual(DEFAULTS);
  });

  it('stores the defaults with the first change: a listed symbol keeps its place, a new one goes last', () => {
    expect(addLocalWatchlistSymbol('nvda')).toEqual(DEFAULTS);
    expect(JSON.parse(stored(WATCHLIST_KEY)!)).toEqual(DEFAULTS);
    expect(addLocalWatchlistSymbol('ibm')).toEqual([...DEFAULTS, 'IBM']);
    expect(loadLocalWatchlist()).toEqual([...DEFAULTS, 'IBM']);
  });

  it('removes by the upper-cased symbol and stays empty once everything is removed', () => {
    expect(removeLocalWatchlistSymbol('aapl')).toEqual(['MSFT', 'NVDA', 'GOOGL', 'TSLA']);
    for (const s of ['msft', 'NVDA', 'googl', 'tsla']) removeLocalWatchlistSymbol(s);
    expect(stored(WATCHLIST_KEY)).toBe('[]');
    expect(loadLocalWatchlist()).toEqual([]);
  });

  it('saves upper-cased without repeats, first occurrence first', () => {
    expect(saveLocalWatchlist(['ibm', 'AAPL', 'IBM', 'aapl', 'x'])).toEqual(['IBM', 'AAPL', 'X']);
  });

  it('reads the list afresh for every change, so changes made elsewhere survive', () => {
    addLocalWatchlistSymbol('IBM');
    localStorage.setItem(WATCHLIST_KEY, JSON.stringify(['SPY']));
    expect(addLocalWatchlistSymbol('QQQ')).toEqual(['SPY', 'QQQ']);
  });

  it('throws on a refused write and leaves the stored list as it was', () => {
    saveLocalWatchlist(['SPY']);
    refuseStorageWrites();
    expect(() => addLocalWatchlistSymbol('QQQ')).toThrow(DOMException);
    expect(() => removeLocalWatchlistSymbol('SPY')).toThrow(DOMException);
    expect(stored(WATCHLIST_KEY)).toBe('["SPY"]');
  });
});

describe('alerts', () => {
  const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

  it('reads an empty list for nothing stored and for text that is not JSON', () => {
    expect(loadAlerts()).toEqual([]);
    localStorage.setItem(ALERTS_KEY, 'nope');
    expect(loadAlerts()).toEqual([]);
  });

  it('adds alerts side by side with their own v4 ids, members in creation order', () => {
    vi.useFakeTimers({ now: 1_700_000_000_123 });
    addAlert('nvda', 'above', 100);
    const list = addAlert('nvda', 'above', 100);
    expect(list).toHaveLength(2);
    expect(list[0].id).not.toBe(list[1].id);
    for (const alert of list) expect(alert.id).toMatch(UUID_V4);
    const text = stored(ALERTS_KEY)!;
    expect(
      text.startsWith(
        `[{"symbol":"NVDA","direction":"above","price":100,"id":"${list[0].id}","createdAt":1700000000123}`,
      ),
    ).toBe(true);
    expect(loadAlerts()).toEqual(list);
  });

  it('marks a firing by appending lastFiredAt, and replaces it in place later', () => {
    vi.useFakeTimers({ now: 1000 });
    const [first, second] = [addAlert('A', 'below', 1)[0], addAlert('B', 'above', 2)[1]];
    vi.setSystemTime(5000);
    markAlertFired(first.id);
    vi.setSystemTime(9000);
    const list = markAlertFired(first.id);
    expect(Object.keys(list[0])).toEqual(['symbol', 'direction', 'price', 'id', 'createdAt', 'lastFiredAt']);
    expect(list[0].lastFiredAt).toBe(9000);
    expect(list[1]).toEqual(second);
  });

  it('finds nothing to mark for an alert removed meanwhile, and keeps one added meanwhile', () => {
    const [gone] = addAlert('A', 'above', 1);
    removeAlert(gone.id);
    const added = addAlert('B', 'below', 2);
    const before = stored(ALERTS_KEY);
    expect(markAlertFired(gone.id)).toEqual(added);
    expect(stored(ALERTS_KEY)).toBe(before);
  });

  it('throws on a refused write and leaves the stored alerts as they were', () => {
    addAlert('A', 'above', 1);
    const before = stored(ALERTS_KEY);
    refuseStorageWrites();
    expect(() => addAlert('B', 'above', 2)).toThrow(DOMException);
    expect(stored(ALERTS_KEY)).toBe(before);
  });
});
