// The price history as one line, with the studies the user turned on. The chart and its main
// series are made once per view; new points only replace series data, so a change of range or
// symbol keeps the same chart. A study's series is added when it is turned on and removed when
// it is turned off; with every study off the chart is the plain line.
import { createChart, LineSeries } from 'lightweight-charts';
import type {
  ChartOptions,
  ColorType,
  DeepPartial,
  IChartApi,
  ISeriesApi,
  LineData,
  LineSeriesPartialOptions,
  MouseEventParams,
  UTCTimestamp,
} from 'lightweight-charts';
import { useEffect, useRef, useState } from 'preact/hooks';
import { NO_STUDIES, type ChartChoices } from '../../api/chart-choices';
import type { ChartPoint } from '../../api/market-types';
import { classNames } from '../../kit/class-names';
import { deltaColor } from '../../kit/format';
import { legendAt, type Legend, type LegendLine } from './chart-legend';
import { chartLayers, type ComparedLine } from './chart-layers';
import { StudySeries } from './study-series';
import './PriceChart.css';

export type { ComparedLine } from './chart-layers';

export interface PriceChartProps {
  points: readonly ChartPoint[];
  /** The symbol the points belong to, named in the legend. */
  symbol?: string;
  /** Whether the points are intraday samples (the legend then shows the time of day). */
  intraday?: boolean;
  studies?: ChartChoices;
  /** The other symbols' points over the same range, when comparison is on. */
  compared?: readonly ComparedLine[];
}

export const CHART_OPTIONS: DeepPartial<ChartOptions> = {
  autoSize: true,
  // The library's own formatting follows navigator.language; the interface writes en-US.
  localization: { locale: 'en-US' },
  layout: {
    // The enum's value, written out: a type-only import keeps the enum out of the bundle.
    background: { type: 'solid' as ColorType.Solid, color: '#09090b' },
    textColor: '#a1a1aa',
    fontSize: 11,
  },
  grid: { vertLines: { color: '#18181b' }, horzLines: { color: '#18181b' } },
  rightPriceScale: { borderColor: '#27272a' },
  timeScale: { borderColor: '#27272a', timeVisible: true, secondsVisible: false },
};

export const LINE_OPTIONS: LineSeriesPartialOptions = {
  color: '#34d399',
  lineWidth: 2,
  priceLineVisible: false,
};

/** The series data: points with a finite close, in the given order, times unchanged. */
export function lineData(points: readonly ChartPoint[]): LineData<UTCTimestamp>[] {
  const data: LineData<UTCTimestamp>[] = [];
  for (const point of points) {
    if (typeof point.c === 'number' && Number.isFinite(point.c))
      data.push({ time: point.t as UTCTimestamp, value: point.c });
  }
  return data;
}

const NO_COMPARED: readonly ComparedLine[] = [];

export function PriceChart({
  points,
  symbol = '',
  intraday = false,
  studies = NO_STUDIES,
  compared = NO_COMPARED,
}: PriceChartProps) {
  const container = useRef<HTMLDivElement>(null);
  const chart = useRef<IChartApi>();
  const series = useRef<ISeriesApi<'Line'>>();
  const study = useRef<StudySeries>();
  const legendLines = useRef<LegendLine[]>([]);
  const legendIntraday = useRef(intraday);
  const legendPercent = useRef(false);
  const [legend, setLegend] = useState<Legend>();

  useEffect(() => {
    const created = createChart(container.current!, CHART_OPTIONS);
    const main = created.addSeries(LineSeries, LINE_OPTIONS);
    chart.current = created;
    series.current = main;
    study.current = new StudySeries(created, main);
    const follow = (param: MouseEventParams) => {
      const time = param.time;
      if (param.point === undefined || typeof time !== 'number') setLegend(undefined);
      else setLegend(legendAt(time, legendIntraday.current, legendLines.current, legendPercent.current));
    };
    created.subscribeCrosshairMove(follow);
    return () => {
      created.unsubscribeCrosshairMove(follow);
      created.remove();
      chart.current = undefined;
      series.current = undefined;
      study.current = undefined;
    };
  }, []);

  useEffect(() => {
    const layers = chartLayers(points, symbol, studies, compared);
    legendLines.current = layers.legend;
    legendIntraday.current = intraday;
    legendPercent.current = layers.percent;
    study.current?.apply(layers);
    chart.current?.timeScale().fitContent();
  }, [points, symbol, intraday, studies, compared]);

  return (
    <div class="price-chart-frame">
      <div ref={container} class="price-chart" />
      {legend && legend.rows.length > 0 && (
        <div class="price-chart-legend num" aria-hidden="true">
          <span class="price-chart-legend-time text-secondary">{legend.time}</span>
          {legend.scale && <span class="price-chart-legend-scale text-secondary">{legend.scale}</span>}
          {legend.rows.map((row) => (
            <span key={row.label} class="price-chart-legend-row">
              <span class="price-chart-legend-label text-secondary">{row.label}</span> {row.value}
              {row.change && (
                <span class={classNames('price-chart-legend-change')} style={{ color: deltaColor(row.delta) }}>
                  {' '}
                  {row.change}
                </span>
              )}
            </span>
          ))}
        </div>
      )}
    </div>
  );
}
