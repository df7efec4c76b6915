import type { ComponentChildren } from 'preact';
import './StatList.css';

export interface StatItem {
  label: ComponentChildren;
  value: ComponentChildren;
}

export interface StatListProps {
  items: readonly StatItem[];
  /** 1: label-value rows; 2 or 3: a grid of that many columns; anything else: 4 columns. */
  cols?: number;
}

export function statListColumns(cols: number): number {
  return cols === 1 || cols === 2 || cols === 3 ? cols : 4;
}

export function StatList({ items, cols = 1 }: StatListProps) {
  const columns = statListColumns(cols);
  if (columns === 1) {
    return (
      <dl class="stat-list">
        {items.map((item, index) => (
          <div key={index} class="stat-list-row">
            <dt class="stat-list-label text-secondary">{item.label}</dt>
            <dd class="stat-list-value">{item.value}</dd>
          </div>
        ))}
      </dl>
    );
  }
  return (
    <dl class="stat-grid" style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }}>
      {items.map((item, index) => (
        <div key={index} class="stat-grid-cell">
          <dt class="label">{item.label}</dt>
          <dd class="stat-grid-value truncate">{item.value}</dd>
        </div>
      ))}
    </dl>
  );
}
