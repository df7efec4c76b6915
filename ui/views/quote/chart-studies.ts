// The figures the chart's studies draw, computed from the chart points of one range. Every
// function skips points without a finite close, as the chart's own line does.
import type { ChartPoint } from '../../api/market-types';
import { isFiniteNumber } from '../../api/value-guards';

/** One value at one time: a chart point reduced to what a line or a bar needs. */
export interface TimedValue {
  time: number;
  value: number;
}

/** A histogram bar: the volume at a time and whether the close rose (or held) since the last. */
export interface VolumeBar extends TimedValue {
  up: boolean;
}

/** The points with a finite close, as time and close, in the given order. */
export function closes(points: readonly ChartPoint[]): TimedValue[] {
  const out: TimedValue[] = [];
  for (const point of points) if (isFiniteNumber(point.c)) out.push({ time: point.t, value: point.c });
  return out;
}

/**
 * The simple moving average of the closes over `window` points, from the window-th point on;
 * empty when the range has fewer closes than the window.
 */
export function movingAverage(points: readonly ChartPoint[], window: number): TimedValue[] {
  const values = closes(points);
  if (window < 1 || values.length < window) return [];
  const out: TimedValue[] = [];
  let sum = 0;
  for (let i = 0; i < values.length; i++) {
    sum += values[i].value;
    if (i >= window) sum -= values[i - window].value;
    if (i >= window - 1) out.push({ time: values[i].time, value: sum / window });
  }
  return out;
}

/**
 * The values as percent change from `base` (the first close of the range). A base of zero
 * has no percent change, so nothing is drawn for it.
 */
export function percentFrom(values: readonly TimedValue[], base: number | undefined): TimedValue[] {
  if (base === undefined || base === 0) return [];
  return values.map(({ time, value }) => ({ time, value: (value / base - 1) * 100 }));
}

/** The first finite close of the range, the base of every change the chart shows. */
export function firstClose(points: readonly ChartPoint[]): number | undefined {
  for (const point of points) if (isFiniteNumber(point.c)) return point.c;
  return undefined;
}

/** Volume bars for points with a finite close and volume; a bar is up when its close held or rose. */
export function volumeBars(points: readonly ChartPoint[]): VolumeBar[] {
  const out: VolumeBar[] = [];
  let previous: number | undefined;
  for (const point of points) {
    if (!isFiniteNumber(point.c)) continue;
    if (isFiniteNumber(point.v) && point.v >= 0)
      out.push({ time: point.t, value: point.v, up: previous === undefined || point.c >= previous });
    previous = point.c;
  }
  return out;
}

/** Whether the range ended at or above where it started; undefined with fewer than two closes. */
export function rangeRose(points: readonly ChartPoint[]): boolean | undefined {
  const values = closes(points);
  if (values.length < 2) return undefined;
  return values[values.length - 1].value >= values[0].value;
}
