// What an alert row says about its alert's state: armed, or fired and cooling down.
import type { Alert } from '../../api/alert-store';
import { ALERT_COOLDOWN_MS } from '../../alerts/engine';
import { formatDuration, formatRelativeTime } from '../../kit/format';

/** "armed", or "fired 2h ago · rearms 2h" while the alert waits out its cooldown. */
export function alertState(alert: Pick<Alert, 'lastFiredAt'>, now: number): string {
  const firedAt = alert.lastFiredAt;
  if (!firedAt || now - firedAt >= ALERT_COOLDOWN_MS) return 'armed';
  const left = (firedAt + ALERT_COOLDOWN_MS - now) / 1000;
  return `fired ${formatRelativeTime(firedAt / 1000)} · rearms ${formatDuration(left)}`;
}

// What Date's toLocaleString writes (the machine's locale, date and time to the second),
// made once: toLocaleString builds a new formatter at every call, engine memory that stays
// until a garbage collection, and the rows draw again every minute.
const FIRED_AT_FORMAT = new Intl.DateTimeFormat(undefined, {
  year: 'numeric',
  month: 'numeric',
  day: 'numeric',
  hour: 'numeric',
  minute: 'numeric',
  second: 'numeric',
});

/** The exact time of the last firing, for the row's tooltip; absent before the first. */
export function lastFiredText(alert: Pick<Alert, 'lastFiredAt'>): string | undefined {
  return alert.lastFiredAt ? `last fired ${FIRED_AT_FORMAT.format(alert.lastFiredAt)}` : undefined;
}
