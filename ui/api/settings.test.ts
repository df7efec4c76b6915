import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { refuseStorageWrites } from '../testing/storage';
import { apiBaseUrl, loadSettings, saveSettings, SETTINGS_KEY } from './settings';

beforeEach(() => localStorage.clear());
afterEach(() => {
  vi.restoreAllMocks();
  delete window.orvane;
});

describe('loadSettings', () => {
  it('yields the shell origin and 30 when nothing is stored, and stores nothing', () => {
    expect(loadSettings()).toEqual({ apiBase: 'http://localhost:3000', refreshSeconds: 30, baseCurrency: 'USD' });
    window.orvane = { serviceOrigin: 'https://api.orvane.test', version: '0.2.0' };
    expect(loadSettings().apiBase).toBe('https://api.orvane.test');
    expect(localStorage.getItem(SETTINGS_KEY)).toBeNull();
  });

  it.each([
    ['not JSON', '{apiBase:'],
    ['a number', '42'],
    ['a list', '["https://x.test"]'],
    ['null', 'null'],
    ['empty text', ''],
  ])('yields the defaults for stored %s', (_, text) => {
    localStorage.setItem(SETTINGS_KEY, text);
    expect(loadSettings()).toEqual({ apiBase: 'http://localhost:3000', refreshSeconds: 30, baseCurrency: 'USD' });
  });

  it('lays stored members over the defaults and keeps extra members', () => {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ refreshSeconds: 60, theme: 'x' }));
    expect(loadSettings()).toEqual({
      apiBase: 'http://localhost:3000',
      refreshSeconds: 60,
      baseCurrency: 'USD',
      theme: 'x',
    });
  });

  it('keeps the default for a field stored with the wrong type', () => {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ apiBase: 7, refreshSeconds: '60' }));
    expect(loadSettings()).toEqual({ apiBase: 'http://localhost:3000', refreshSeconds: 30, baseCurrency: 'USD' });
  });

  it('yields the defaults when the storage itself throws', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect(loadSettings()).toEqual({ apiBase: 'http://localhost:3000', refreshSeconds: 30, baseCurrency: 'USD' });
  });
});

describe('baseCurrency', () => {
  it.each([
    [undefined, 'USD'],
    ['EUR', 'EUR'],
    ['CHF', 'CHF'],
    ['SEK', 'USD'],
    [42, 'USD'],
  ])('reads a stored %j as %s', (stored, expected) => {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ refreshSeconds: 60, baseCurrency: stored }));
    expect(loadSettings().baseCurrency).toBe(expected);
  });
});

describe('saveSettings', () => {
  it('merges the patch into the stored record, keeps unrelated members, and is read back at once', () => {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ refreshSeconds: 45, extra: { a: 1 } }));
    const saved = saveSettings({ apiBase: 'https://other.test/' });
    expect(saved).toEqual({ apiBase: 'https://other.test/', refreshSeconds: 45, baseCurrency: 'USD', extra: { a: 1 } });
    expect(JSON.parse(localStorage.getItem(SETTINGS_KEY)!)).toEqual(saved);
    expect(loadSettings()).toEqual(saved);
    saveSettings({ refreshSeconds: 90 });
    expect(loadSettings().refreshSeconds).toBe(90);
  });

  it('throws when the write is refused and leaves the stored text as it was', () => {
    localStorage.setItem(SETTINGS_KEY, '{"refreshSeconds":45}');
    refuseStorageWrites();
    expect(() => saveSettings({ refreshSeconds: 99 })).toThrow(DOMException);
    expect(localStorage.getItem(SETTINGS_KEY)).toBe('{"refreshSeconds":45}');
  });

  it('ignores patch members that are undefined, so both fields stay stored', () => {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ apiBase: 'https://kept.test', refreshSeconds: 45 }));
    const saved = saveSettings({ apiBase: undefined, refreshSeconds: 60 });
    expect(saved).toEqual({ apiBase: 'https://kept.test', refreshSeconds: 60, baseCurrency: 'USD' });
    expect(JSON.parse(localStorage.getItem(SETTINGS_KEY)!)).toEqual(saved);
  });

  it('keeps a stored member named __proto__ as a plain member through load and save', () => {
    localStorage.setItem(SETTINGS_KEY, '{"__proto__":{"polluted":true},"refreshSeconds":45}');
    const loaded = loadSettings();
    expect(Object.getPrototypeOf(loaded)).toBe(Object.prototype);
    expect((loaded as { polluted?: unknown }).polluted).toBeUndefined();
    saveSettings({ refreshSeconds: 60 });
    expect(localStorage.getItem(SETTINGS_KEY)).toBe(
      '{"apiBase":"http://localhost:3000","refreshSeconds":60,"baseCurrency":"USD","__proto__":{"polluted":true}}',
    );
  });
});

describe('apiBaseUrl', () => {
  it.each([
    ['http://localhost:3000', 'http://localhost:3000'],
    ['https://a.test/', 'https://a.test'],
    ['https://a.test//', 'https://a.test/'],
    [' https://a.test ', ' https://a.test '],
    ['', ''],
  ])('turns %j into %j', (base, expected) => {
    if (base !== 'http://localhost:3000') saveSettings({ apiBase: base });
    expect(apiBaseUrl()).toBe(expected);
  });
});
