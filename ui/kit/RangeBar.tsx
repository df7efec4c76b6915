import { isFiniteNumber } from '../api/value-guards';
import './RangeBar.css';

export interface RangeBarProps {
  low?: number | null;
  high?: number | null;
  current?: number | null;
  /** Applied to low and high even when absent (formatCurrency writes a dash). */
  format: (value: number | null | undefined) => string;
  labelLow?: string;
  labelHigh?: string;
}

/** Where current sits between low and high, 0 to 100, or undefined when there is no range. */
export function rangeMarkerPosition(
  low?: number | null,
  high?: number | null,
  current?: number | null,
): number | undefined {
  if (!isFiniteNumber(low) || !isFiniteNumber(high) || typeof current !== 'number' || !(high > low)) return undefined;
  const position = ((current - low) / (high - low)) * 100;
  if (Number.isNaN(position)) return undefined;
  return Math.min(100, Math.max(0, position));
}

export function RangeBar({ low, high, current, format, labelLow = 'Low', labelHigh = 'High' }: RangeBarProps) {
  const position = rangeMarkerPosition(low, high, current);
  return (
    <div class="range-bar">
      <div class="range-bar-track">
        {position !== undefined && (
          <div class="range-bar-marker" style={{ left: `${position}%` }} title={`${position.toFixed(1)}%`} />
        )}
      </div>
      <div class="range-bar-ends caption">
        <span class="range-bar-end">
          {labelLow} <span class="range-bar-value text-secondary plain-case num">{format(low)}</span>
        </span>
        <span class="range-bar-end">
          {labelHigh} <span class="range-bar-value text-secondary plain-case num">{format(high)}</span>
        </span>
      </div>
    </div>
  );
}
