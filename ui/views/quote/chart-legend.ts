// What the legend under the pointer says: the time of the sample and, for each line, its
// value and its change from the first point of the range.
import { formatCompact, formatNumber, formatPercent } from '../../kit/format';

/** One line of the chart as the legend reads it: raw values by sample time. */
export interface LegendLine {
  label: string;
  /** The value at each sample time, as the source gave it (a price, never a percent). */
  values: ReadonlyMap<number, number>;
  /** The base of the change; undefined for lines that show no change (volume). */
  base?: number;
  kind: 'price' | 'volume';
}

export interface LegendRow {
  label: string;
  value: string;
  change?: string;
  /** The sign of the change, for its colour. */
  delta?: number;
}

export interface Legend {
  time: string;
  /** Says what the price scale shows when it is not the price itself. */
  scale?: string;
  rows: LegendRow[];
}

const INTRADAY_TIME = new Intl.DateTimeFormat('en-US', {
  month: 'short',
  day: 'numeric',
  hour: 'numeric',
  minute: '2-digit',
});
// Daily samples carry the session's date in UTC; a local zone west of UTC would show the
// day before.
const DAILY_DATE = new Intl.DateTimeFormat('en-US', {
  month: 'short',
  day: 'numeric',
  year: 'numeric',
  timeZone: 'UTC',
});

/** The sample time in en-US: local date and time for intraday ranges, the date otherwise. */
export function legendTime(seconds: number, intraday: boolean): string {
  return (intraday ? INTRADAY_TIME : DAILY_DATE).format(new Date(seconds * 1000));
}

/** The legend at one sample time; lines without a value at that time are left out. */
export function legendAt(time: number, intraday: boolean, lines: readonly LegendLine[], percent = false): Legend {
  const rows: LegendRow[] = [];
  for (const line of lines) {
    const value = line.values.get(time);
    if (value === undefined) continue;
    if (line.kind === 'volume') {
      rows.push({ label: line.label, value: formatCompact(value) });
      continue;
    }
    const row: LegendRow = { label: line.label, value: formatNumber(value, 2) };
    if (line.base !== undefined && line.base !== 0) {
      const change = (value / line.base - 1) * 100;
      row.change = formatPercent(change);
      row.delta = change;
    }
    rows.push(row);
  }
  const legend: Legend = { time: legendTime(time, intraday), rows };
  if (percent) legend.scale = 'Scale: % change from the start of the range';
  return legend;
}
