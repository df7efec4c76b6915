import type { ComponentChildren } from 'preact';
import { DeltaText } from './DeltaText';
import './StatCell.css';

export interface StatCellProps {
  label: ComponentChildren;
  value: ComponentChildren;
}

/** A key figure that may shrink to any width: caption above, number text below. */
export function StatCell({ label, value }: StatCellProps) {
  return (
    <div class="stat-cell column">
      <div class="label">{label}</div>
      <DeltaText class="stat-cell-value truncate">{value}</DeltaText>
    </div>
  );
}
