import type { ComponentChildren, JSX } from 'preact';
import { isFiniteNumber } from '../api/value-guards';
import { deltaColor, formatPercent } from './format';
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

/** How deep a cell is tinted, from 0 (plain surface) to 1 (the full 35 %). */
function tintDepth(value: number | null | undefined, scale: number): number {
  return isFiniteNumber(value) ? Math.min(1, Math.abs(value) / scale) : 0;
}

/**
 * The colours of a cell's text: the change in its delta colour and the sub-line in --fg-3,
 * each lifted toward --fg as the tint deepens (up to 45 % and 70 %), so that both stay
 * readable (4.5:1) on the deepest tint.
 */
export function heatInk(value: number | null | undefined, scale: number): { value: string; sub: string } {
  const depth = tintDepth(value, scale);
  const lift = (colour: string, most: number) =>
    depth === 0 ? colour : `color-mix(in srgb, ${colour}, var(--fg) ${+(depth * most).toFixed(4)}%)`;
  return { value: lift(deltaColor(value), 45), sub: lift('var(--fg-3)', 70) };
}

export function HeatGrid({ cells, cols = 4, scale = 2, onPick }: HeatGridProps) {
  const [narrow, medium, wide] = heatGridColumns(cols);
  const layout = { '--heat-cols': narrow, '--heat-cols-640': medium, '--heat-cols-768': wide } as JSX.CSSProperties;
  return (
    <div class="heat-grid" style={layout}>
      {cells.map((cell, index) => {
        const ink = heatInk(cell.value, scale);
        const content = (
          <>
            <span class="heat-cell-names column">
              <span class="heat-cell-label truncate">{cell.label}</span>
              {cell.sub !== undefined && cell.sub !== null && (
                <span class="heat-cell-sub truncate caps text-muted" style={{ color: ink.sub }}>
                  {cell.sub}
                </span>
              )}
            </span>
            <span class="num heat-cell-value" style={{ color: ink.value }}>
              {formatPercent(cell.value, 2)}
            </span>
          </>
        );
        const style = { background: heatTint(cell.value, scale) };
        const symbol = cell.symbol;
        return onPick && symbol ? (
          <button
            type="button"
            key={index}
            class="heat-cell row-between heat-cell-pickable"
            style={style}
            onClick={() => onPick(symbol)}
          >
            {content}
          </button>
        ) : (
          <div key={index} class="heat-cell row-between" style={style}>
            {content}
          </div>
        );
      })}
    </div>
  );
}
