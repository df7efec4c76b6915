// Local price alerts. Each change reads the stored list afresh, changes it and writes it
// back in one synchronous step, so an alert removed or added meanwhile is never undone.
import { readStoredJson, writeStoredJson } from './stored-json';
import { isPlainObject } from './value-guards';

export const ALERTS_KEY = 'orvane-app-desktop:alerts';

export type AlertDirection = 'above' | 'below';

export interface Alert {
  symbol: string;
  direction: AlertDirection;
  price: number;
  /** Random version-4 UUID. */
  id: string;
  /** Milliseconds since 1970-01-01 UTC. */
  createdAt: number;
  /** Milliseconds since 1970-01-01 UTC; absent until the first firing. */
  lastFiredAt?: number;
}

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

/** Appends a new alert; nothing is validated or merged. */
export function addAlert(symbol: string, direction: AlertDirection, price: number): Alert[] {
  const alert: Alert = {
    symbol: symbol.toUpperCase(),
    direction,
    price,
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
