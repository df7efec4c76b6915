import { isFiniteNumber } from '../api/value-guards';
import { DASH, deltaColor, formatPercent, formatSigned } from './format';
import './ChangePair.css';

export interface ChangePairProps {
  /** Change in price units. */
  value?: number | null;
  /** Change in percent. */
  pct?: number | null;
}

/** "+1.25 (+0.85%)", coloured by the first of value and pct that is present. */
export function ChangePair({ value, pct }: ChangePairProps) {
  const decider = value ?? pct;
  const colour = deltaColor(decider);
  const showValue = isFiniteNumber(value);
  const showPct = isFiniteNumber(pct);
  return (
    <span class="change-pair num" style={{ color: colour }}>
      {showValue && <span>{formatSigned(value, 2)}</span>}
      {showPct && <span class="change-pair-pct">({formatPercent(pct, 2)})</span>}
      {!showValue && !showPct && <span>{DASH}</span>}
    </span>
  );
}
