// Local price alerts. Each change reads the stored list afresh, changes it and writes it
// back in one synchronous step, so an alert removed or added meanwhile is never undone.
import { readStoredJson, writeStoredJson } from './stored-json';
import { isPlainObject } from './value-guards';

export const ALERTS_KEY = 'orvane-app-desktop:alerts';

export type AlertDirection = 'above' | 'below';
export type ChangeDirection = 'up' | 'down';

interface StoredAlertFields {
  symbol: string;
  /** Random version-4 UUID. */
  id: string;
  /** Milliseconds since 1970-01-01 UTC. */
  createdAt: number;
  /** Milliseconds since 1970-01-01 UTC; absent until the first firing. */
  lastFiredAt?: number;
}

/** A threshold on the price. Alerts stored before there were other kinds have no `kind`. */
export interface PriceAlert extends StoredAlertFields {
  kind?: undefined;
  direction: AlertDirection;
  price: number;
}

/**
 * A threshold on the day's change in percent: "up" holds at +percent or more, "down" at
 * -percent or less. It has no `price`, so a build that knows only price alerts never fires it.
 */
export interface DayChangeAlert extends StoredAlertFields {
  kind: 'dayChange';
  direction: ChangeDirection;
  percent: number;
}

export type Alert = PriceAlert | DayChangeAlert;

/** The stored alerts, [] when nothing readable is stored; entries that are not records are skipped. */
export function loadAlerts(): Alert[] {
  const stored = readStoredJson(ALERTS_KEY, []);
  return Array.isArray(stored) ? (stored.filter(isPlainObject) as unknown as Alert[]) : [];
}

/** Stores the list unchanged; throws when the storage refuses the write. */
export function saveAlerts(alerts: readonly Alert[]): Alert[] {
  writeStoredJson(ALERTS_KEY, alerts);
  return [...alerts];
}

/** Appends a new price alert; nothing is validated or merged. */
export function addAlert(symbol: string, direction: AlertDirection, price: number): Alert[] {
  const alert: PriceAlert = {
    symbol: symbol.toUpperCase(),
    direction,
    price,
    id: crypto.randomUUID(),
    createdAt: Date.now(),
  };
  return saveAlerts([...loadAlerts(), alert]);
}

/** Appends a new day-change alert; percent is the size of the move, without its sign. */
export function addDayChangeAlert(symbol: string, direction: ChangeDirection, percent: number): Alert[] {
  const alert: DayChangeAlert = {
    symbol: symbol.toUpperCase(),
    kind: 'dayChange',
    direction,
    percent,
    id: crypto.randomUUID(),
    createdAt: Date.now(),
  };
  return saveAlerts([...loadAlerts(), alert]);
}

export function removeAlert(id: string): Alert[] {
  return saveAlerts(loadAlerts().filter((alert) => alert.id !== id));
}

/** Sets lastFiredAt to now on the alert with this id; an unknown id changes nothing. */
export function markAlertFired(id: string): Alert[] {
  const now = Date.now();
  return saveAlerts(loadAlerts().map((alert) => (alert.id === id ? { ...alert, lastFiredAt: now } : alert)));
}
