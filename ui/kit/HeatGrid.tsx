import type { ComponentChildren, JSX } from 'preact';
import { DeltaText } from './DeltaText';
import { isFiniteNumber } from '../api/value-guards';
import { formatPercent } from './format';
import './HeatGrid.css';

export interface HeatCell {
  label: ComponentChildren;
  sub?: ComponentChildren;
  /** Percent change; absent shows a dash. */
  value?: number | null;
  /** Makes the cell a button when the grid has onPick. */
  symbol?: string;
}

export interface HeatGridProps {
  cells: readonly HeatCell[];
  cols?: number;
  /** The change, in percent, that earns the full tint. */
  scale?: number;
  onPick?: (symbol: string) => void;
}

/** Columns below 640 px, from 640 px and from 768 px of window width. */
export function heatGridColumns(cols: number): [number, number, number] {
  if (cols === 2) return [2, 2, 2];
  if (cols >= 3 && cols <= 6 && Number.isInteger(cols)) return [2, 3, cols];
  return [2, 4, 4];
}

/** The cell background: gain or loss mixed into the surface, up to 35 % at `scale` or beyond. */
export function heatTint(value: number | null | undefined, scale: number): string {
  const v = isFiniteNumber(value) ? value : 0;
  if (v === 0) return 'var(--surface)';
  const weight = Math.min(1, Math.abs(v) / scale) * 35;
  return `color-mix(in srgb, var(${v > 0 ? '--gain' : '--loss'}) ${+weight.toFixed(4)}%, var(--surface))`;
}

export function HeatGrid({ cells, cols = 4, scale = 2, onPick }: HeatGridProps) {
  const [narrow, medium, wide] = heatGridColumns(cols);
  const layout = { '--heat-cols': narrow, '--heat-cols-640': medium, '--heat-cols-768': wide } as JSX.CSSProperties;
  return (
    <div class="heat-grid" style={layout}>
      {cells.map((cell, index) => {
        const content = (
          <>
            <span class="heat-cell-names">
              <span class="heat-cell-label">{cell.label}</span>
              {cell.sub !== undefined && cell.sub !== null && <span class="heat-cell-sub">{cell.sub}</span>}
            </span>
            <DeltaText delta={cell.value ?? null} class="heat-cell-value">
              {formatPercent(cell.value, 2)}
            </DeltaText>
          </>
        );
        const style = { background: heatTint(cell.value, scale) };
        const symbol = cell.symbol;
        return onPick && symbol ? (
          <button
            type="button"
            key={index}
            class="heat-cell heat-cell-pickable"
            style={style}
            onClick={() => onPick(symbol)}
          >
            {content}
          </button>
        ) : (
          <div key={index} class="heat-cell" style={style}>
            {content}
          </div>
        );
      })}
    </div>
  );
}
