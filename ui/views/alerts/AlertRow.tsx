import type { Alert } from '../../api/alert-store';
import { conditionText } from '../../alerts/alert-conditions';
import { alertState, lastFiredText } from './alert-state';
import './AlertRow.css';

export interface AlertRowProps {
  alert: Alert;
  /** The time the state is told at, in milliseconds since 1970-01-01 UTC. */
  now: number;
  /** The alert fired during this session: the row stays marked until the app restarts. */
  firedNow: boolean;
  onRemove: (id: string) => void;
}

/** One stored alert: what it watches, whether it is armed or cooling down, and its removal. */
export function AlertRow({ alert, now, firedNow, onRemove }: AlertRowProps) {
  return (
    <li class={firedNow ? 'alert-row alert-row-fired' : 'alert-row'}>
      <div>
        <span class="alert-row-symbol">{alert.symbol}</span>{' '}
        <span class="alert-row-condition neutral-secondary">{conditionText(alert)}</span>
      </div>
      <div class="alert-row-state neutral-note" title={lastFiredText(alert)}>
        {alertState(alert, now)}
      </div>
      <button type="button" class="alert-row-remove neutral-note" onClick={() => onRemove(alert.id)}>
        Remove
      </button>
    </li>
  );
}
