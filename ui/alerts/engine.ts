// The price-alert engine: one program-wide timer that compares the stored alerts with
// current prices and raises a desktop notification for each alert whose condition holds,
// at most once per alert every four hours. It keeps running whichever view is shown.
import { loadAlerts, markAlertFired, type Alert } from '../api/alert-store';
import { fetchQuotes } from '../api/market';
import type { Quote } from '../api/market-types';
import { loadSettings } from '../api/settings';
import { alertBody, alertFigures, alertTitle, conditionHolds, type AlertFigures } from './alert-conditions';
import { noteAlertFired } from './fired-alerts';
import { ensureNotificationPermission, showNotification } from './notifications';

/** An alert fires again only once this long has passed since it last fired. */
export const ALERT_COOLDOWN_MS = 1000 * 60 * 60 * 4;

/** The engine never evaluates more often than this. */
export const MIN_INTERVAL_SECONDS = 15;

/** Longer delays overflow the timer and fire at once, which would poll without pause. */
const MAX_TIMER_DELAY_MS = 2 ** 31 - 1;

let timer: ReturnType<typeof setInterval> | undefined;

/** The evaluation period for a stored refreshSeconds: at least 15 s. */
export function evaluationIntervalMs(refreshSeconds: number): number {
  const seconds = Number.isFinite(refreshSeconds)
    ? Math.max(MIN_INTERVAL_SECONDS, refreshSeconds)
    : MIN_INTERVAL_SECONDS;
  return Math.min(seconds * 1000, MAX_TIMER_DELAY_MS);
}

/** (Re)starts the engine: one evaluation now, then one every interval read from the settings. */
export function startAlertEngine(): void {
  stopAlertEngine();
  const intervalMs = evaluationIntervalMs(loadSettings().refreshSeconds);
  void evaluateAlerts();
  timer = setInterval(() => void evaluateAlerts(), intervalMs);
}

/** Cancels the timer; an evaluation already under way still finishes. */
export function stopAlertEngine(): void {
  if (timer === undefined) return;
  clearInterval(timer);
  timer = undefined;
}

/** One pass over the stored alerts. Never rejects: a failure ends the pass quietly. */
export async function evaluateAlerts(): Promise<void> {
  try {
    const alerts = loadAlerts();
    if (alerts.length === 0) return;
    if (!(await ensureNotificationPermission())) return;
    const figures = figureIndex(await fetchQuotes(distinctSymbols(alerts)));
    const now = Date.now();
    for (const alert of alerts) {
      const found = typeof alert.symbol === 'string' ? figures.get(alert.symbol.toUpperCase()) : undefined;
      if (found?.price === undefined || !conditionHolds(alert, found) || coolingDown(alert, now)) continue;
      showNotification(alertTitle(alert, found), { body: alertBody(found.price) });
      // Reads the stored list afresh, so an alert removed meanwhile is not brought back.
      // A refused write ends the pass here; the rest wait for the next interval.
      markAlertFired(alert.id);
      noteAlertFired(alert.id);
    }
  } catch {
    // Nothing is reported; the next interval tries again.
  }
}

function distinctSymbols(alerts: readonly Alert[]): string[] {
  const symbols = alerts.map((alert) => alert.symbol).filter((symbol) => typeof symbol === 'string');
  return [...new Set(symbols)];
}

/** Upper-cased symbol to its figures; a later quote for the same key replaces an earlier one. */
function figureIndex(quotes: readonly Quote[]): Map<string, AlertFigures> {
  const figures = new Map<string, AlertFigures>();
  for (const quote of quotes) {
    if (typeof quote?.symbol === 'string') figures.set(quote.symbol.toUpperCase(), alertFigures(quote));
  }
  return figures;
}

function coolingDown(alert: Alert, now: number): boolean {
  return Boolean(alert.lastFiredAt) && now - alert.lastFiredAt! < ALERT_COOLDOWN_MS;
}
