// A stand-in for the chart library in view tests: records the charts made and the calls on
// them. Used through vi.mock('lightweight-charts', () => import('../../testing/fake-chart')).
import { vi } from 'vitest';

export const LineSeries = { type: 'Line' };
export const HistogramSeries = { type: 'Histogram' };

export interface FakeSeries {
  type: unknown;
  options: Record<string, unknown>;
  setData: ReturnType<typeof vi.fn>;
  applyOptions: ReturnType<typeof vi.fn>;
  /** Whether the chart still has the series. */
  removed: boolean;
}

export interface FakeChart {
  container: HTMLElement;
  options: unknown;
  series: FakeSeries[];
  fitContent: ReturnType<typeof vi.fn>;
  remove: ReturnType<typeof vi.fn>;
  /** Options applied to each price scale, by scale id. */
  scales: Record<string, unknown[]>;
  /** Calls the crosshair listeners as the library does when the pointer moves. */
  moveCrosshair: (param: { time?: number; point?: { x: number; y: number } }) => void;
  /** Every call on the chart and its series, in order, by name. */
  calls: string[];
}

export const charts: FakeChart[] = [];

export function resetCharts(): void {
  charts.length = 0;
}

/** The series still on the chart, in the order they were added. */
export function liveSeries(chart: FakeChart): FakeSeries[] {
  return chart.series.filter((series) => !series.removed);
}

export function createChart(container: HTMLElement, options: unknown) {
  const calls: string[] = [];
  const listeners = new Set<(param: unknown) => void>();
  const fitContent = vi.fn(() => void calls.push('fitContent'));
  const chart: FakeChart = {
    container,
    options,
    series: [],
    fitContent,
    remove: vi.fn(() => void calls.push('remove')),
    scales: {},
    moveCrosshair: (param) => listeners.forEach((listener) => listener(param)),
    calls,
  };
  charts.push(chart);
  return {
    addSeries(type: unknown, seriesOptions: Record<string, unknown>) {
      calls.push('addSeries');
      const series: FakeSeries = {
        type,
        options: seriesOptions,
        setData: vi.fn(() => void calls.push('setData')),
        applyOptions: vi.fn((more: Record<string, unknown>) => {
          calls.push('applyOptions');
          series.options = { ...series.options, ...more };
        }),
        removed: false,
      };
      chart.series.push(series);
      return series;
    },
    removeSeries(series: FakeSeries) {
      calls.push('removeSeries');
      series.removed = true;
    },
    priceScale: (id: string) => ({
      applyOptions: (scaleOptions: unknown) => {
        calls.push('priceScale');
        (chart.scales[id] ??= []).push(scaleOptions);
      },
    }),
    subscribeCrosshairMove: (listener: (param: unknown) => void) => void listeners.add(listener),
    unsubscribeCrosshairMove: (listener: (param: unknown) => void) => void listeners.delete(listener),
    timeScale: () => ({ fitContent }),
    remove: chart.remove,
  };
}
