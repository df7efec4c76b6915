// What each series of the price chart shows for the given points and studies: plain closes
// by default; percent change from the range's first point as soon as another symbol is
// compared, so that lines of different prices share one scale.
import type { ChartChoices } from '../../api/chart-choices';
import type { ChartPoint } from '../../api/market-types';
import type { LegendLine } from './chart-legend';
import {
  closes,
  firstClose,
  movingAverage,
  percentFrom,
  rangeRose,
  volumeBars,
  type TimedValue,
  type VolumeBar,
} from './chart-studies';

export interface ComparedLine {
  symbol: string;
  points: readonly ChartPoint[];
}

export interface ChartLayers {
  /** Whether every line is drawn as percent change from its first point. */
  percent: boolean;
  main: TimedValue[];
  /** Whether the line is coloured as a fall over the range (only with "Colour by change"). */
  fell: boolean;
  /** Absent while the study is off; empty when the range is too short for it. */
  ma50?: TimedValue[];
  ma200?: TimedValue[];
  volume?: VolumeBar[];
  compared: Array<{ symbol: string; data: TimedValue[] }>;
  legend: LegendLine[];
}

function byTime(values: readonly TimedValue[]): Map<number, number> {
  return new Map(values.map(({ time, value }) => [time, value]));
}

export function chartLayers(
  points: readonly ChartPoint[],
  symbol: string,
  studies: ChartChoices,
  compared: readonly ComparedLine[],
): ChartLayers {
  const shownCompared = studies.compare ? compared : [];
  const percent = shownCompared.length > 0;
  const base = firstClose(points);
  const own = closes(points);
  const scaled = (values: TimedValue[]) => (percent ? percentFrom(values, base) : values);
  const legend: LegendLine[] = [{ label: symbol || 'Price', values: byTime(own), base, kind: 'price' }];

  const average = (on: boolean, window: number) => {
    if (!on) return undefined;
    const values = movingAverage(points, window);
    legend.push({ label: `MA ${window}`, values: byTime(values), base, kind: 'price' });
    return scaled(values);
  };
  const ma50 = average(studies.ma50, 50);
  const ma200 = average(studies.ma200, 200);

  const lines = shownCompared.map((line) => {
    const values = closes(line.points);
    const lineBase = firstClose(line.points);
    legend.push({ label: line.symbol, values: byTime(values), base: lineBase, kind: 'price' });
    return { symbol: line.symbol, data: percentFrom(values, lineBase) };
  });

  let volume: VolumeBar[] | undefined;
  if (studies.volume) {
    volume = volumeBars(points);
    legend.push({ label: 'Vol', values: byTime(volume), kind: 'volume' });
  }

  return {
    percent,
    main: scaled(own),
    fell: studies.colourByChange && rangeRose(points) === false,
    ma50,
    ma200,
    volume,
    compared: lines,
    legend,
  };
}
