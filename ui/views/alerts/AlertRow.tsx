import type { Alert } from '../../api/alert-store';
import { conditionText } from '../../alerts/alert-conditions';
import './AlertRow.css';

export interface AlertRowProps {
  alert: Alert;
  onRemove: (id: string) => void;
}

/** "last fired" with the time in the system's locale and zone, or "armed" before the first firing. */
export function alertState(lastFiredAt: number | undefined): string {
  return lastFiredAt ? `last fired ${new Date(lastFiredAt).toLocaleString()}` : 'armed';
}

/** One stored alert: what it watches, whether it has fired, and its removal. */
export function AlertRow({ alert, onRemove }: AlertRowProps) {
  return (
    <li class="alert-row">
      <div>
        <span class="alert-row-symbol">{alert.symbol}</span>{' '}
        <span class="alert-row-condition">{conditionText(alert)}</span>
      </div>
      <div class="alert-row-state">{alertState(alert.lastFiredAt)}</div>
      <button type="button" class="alert-row-remove" onClick={() => onRemove(alert.id)}>
        Remove
      </button>
    </li>
  );
}
