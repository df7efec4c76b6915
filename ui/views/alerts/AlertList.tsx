import type { Alert } from '../../api/alert-store';
import { firedThisSession } from '../../alerts/fired-alerts';
import { useNow } from '../../kit/useNow';
import { AlertRow } from './AlertRow';
import './AlertList.css';

export interface AlertListProps {
  alerts: readonly Alert[];
  onRemove: (id: string) => void;
}

/** The stored alerts in stored order, or a line saying there are none. */
export function AlertList({ alerts, onRemove }: AlertListProps) {
  // Ages and time left move on each minute while the list is shown.
  const now = useNow();
  return (
    <div class="alert-list neutral-box">
      <div class="alert-list-caption neutral-caption">Active alerts</div>
      {alerts.length === 0 ? (
        <div class="alert-list-empty">No alerts yet.</div>
      ) : (
        <ul>
          {alerts.map((alert) => (
            <AlertRow
              key={alert.id}
              alert={alert}
              now={now}
              firedNow={firedThisSession(alert.id)}
              onRemove={onRemove}
            />
          ))}
        </ul>
      )}
    </div>
  );
}
