import { deltaColor } from './format';
import './Sparkline.css';

export interface SparkPoint {
  /** Any increasing time scale. */
  t: number;
  c: number;
}

export interface SparklineProps {
  points: readonly SparkPoint[];
  /** Drawn as a faint dotted line across, when it is known. */
  previousClose?: number;
  /** Colours the line by its sign, as deltaColor does. */
  delta?: number | null;
  width?: number;
  height?: number;
}

/** Room kept at the edges so that a stroke at the highest or lowest value is not cut. */
const INSET = 1;

/** Where each point and the previous close sit in the box; time runs left to right. */
export function sparkGeometry(
  points: readonly SparkPoint[],
  previousClose: number | undefined,
  width: number,
  height: number,
): { line: string; baseline: number | undefined } | undefined {
  if (points.length < 2) return undefined;
  const values = points.map((p) => p.c);
  if (previousClose !== undefined) values.push(previousClose);
  const low = Math.min(...values);
  const high = Math.max(...values);
  const [start, end] = [points[0].t, points[points.length - 1].t];
  const x = (t: number) => (end > start ? ((t - start) / (end - start)) * width : width / 2);
  const y = (c: number) => (high > low ? INSET + ((high - c) / (high - low)) * (height - 2 * INSET) : height / 2);
  const round = (n: number) => Math.round(n * 100) / 100;
  const line = points.map((p, i) => `${i === 0 ? 'M' : 'L'}${round(x(p.t))},${round(y(p.c))}`).join(' ');
  return { line, baseline: previousClose === undefined ? undefined : round(y(previousClose)) };
}

/** A day's closes as one thin line, plain SVG; nothing is drawn for fewer than two points. */
export function Sparkline({ points, previousClose, delta, width = 80, height = 24 }: SparklineProps) {
  const geometry = sparkGeometry(points, previousClose, width, height);
  return (
    <svg class="sparkline" width={width} height={height} viewBox={`0 0 ${width} ${height}`} aria-hidden="true">
      {geometry?.baseline !== undefined && (
        <line class="sparkline-previous" x1={0} x2={width} y1={geometry.baseline} y2={geometry.baseline} />
      )}
      {geometry && <path class="sparkline-line" d={geometry.line} style={{ stroke: deltaColor(delta) }} />}
    </svg>
  );
}
