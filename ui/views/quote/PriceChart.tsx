// The price history as one line. The chart and its series are made once per view; new
// points only replace the series data, so a change of range or symbol keeps the same chart.
import { createChart, LineSeries } from 'lightweight-charts';
import type {
  ChartOptions,
  ColorType,
  DeepPartial,
  IChartApi,
  ISeriesApi,
  LineData,
  LineSeriesPartialOptions,
  UTCTimestamp,
} from 'lightweight-charts';
import { useEffect, useRef } from 'preact/hooks';
import type { ChartPoint } from '../../api/market-types';
import './PriceChart.css';

export interface PriceChartProps {
  points: readonly ChartPoint[];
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

export function PriceChart({ points }: PriceChartProps) {
  const container = useRef<HTMLDivElement>(null);
  const chart = useRef<IChartApi>();
  const series = useRef<ISeriesApi<'Line'>>();

  useEffect(() => {
    const created = createChart(container.current!, CHART_OPTIONS);
    chart.current = created;
    series.current = created.addSeries(LineSeries, LINE_OPTIONS);
    return () => {
      created.remove();
      chart.current = undefined;
      series.current = undefined;
    };
  }, []);

  useEffect(() => {
    series.current?.setData(lineData(points));
    chart.current?.timeScale().fitContent();
  }, [points]);

  return <div ref={container} class="price-chart" />;
}
