// The user's settings in local storage. Nothing is cached: every reader calls
// loadSettings at the moment of use, so a saved change applies to the next request.
import { shellInfo } from '../native/shell-info';
import { readStoredJson, writeStoredJson } from './stored-json';
import { isPlainObject, setOwnMember } from './value-guards';

export const SETTINGS_KEY = 'orvane-app-desktop:settings';

export interface Settings {
  /** Origin of the service; request URLs are this, less one trailing "/", plus "/api/...". */
  apiBase: string;
  /** Interval of the alert engine in seconds. */
  refreshSeconds: number;
  /** The currency of the portfolio's totals; one of BASE_CURRENCIES. */
  baseCurrency: string;
  /** Members written by other versions are kept and saved back unchanged. */
  [extra: string]: unknown;
}

/** The base currencies offered: those the service quotes exchange rates between. */
export const BASE_CURRENCIES: readonly string[] = ['USD', 'EUR', 'GBP', 'JPY', 'CHF'];

/** The defaults: the shell's service origin, 30 s and USD. Never written until the first save. */
export function defaultSettings(): Settings {
  return { apiBase: shellInfo().serviceOrigin, refreshSeconds: 30, baseCurrency: 'USD' };
}

/**
 * Stored members laid over the defaults (shallow). A stored apiBase that is not text or
 * refreshSeconds that is not a number keeps its default, so readers can rely on the types.
 */
export function loadSettings(): Settings {
  const merged = defaultSettings();
  const stored = readStoredJson(SETTINGS_KEY, null);
  if (!isPlainObject(stored)) return merged;
  for (const [name, value] of Object.entries(stored)) {
    if (name === 'apiBase' && typeof value !== 'string') continue;
    if (name === 'refreshSeconds' && typeof value !== 'number') continue;
    // Settings stored before the member existed, or by a version offering other currencies, read as USD.
    if (name === 'baseCurrency' && !BASE_CURRENCIES.includes(value as string)) continue;
    setOwnMember(merged, name, value);
  }
  return merged;
}

/**
 * Lays patch over the current settings and stores the result; a refused write throws. A
 * patch member that is undefined changes nothing, so the stored record keeps both fields.
 */
export function saveSettings(patch: Partial<Settings>): Settings {
  const merged = loadSettings();
  for (const [name, value] of Object.entries(patch)) {
    if (value !== undefined) setOwnMember(merged, name, value);
  }
  writeStoredJson(SETTINGS_KEY, merged);
  return merged;
}

/** The host of the default service origin, its scheme left off; it ignores the apiBase setting. */
export function defaultServiceHost(): string {
  return defaultSettings().apiBase.replace(/^[a-z][a-z0-9+.-]*:\/\//i, '');
}

/** The API base with exactly one trailing "/" removed; nothing else is normalised. */
export function apiBaseUrl(): string {
  const base = loadSettings().apiBase;
  return base.endsWith('/') ? base.slice(0, -1) : base;
}
