// A stand-in for the chart library in view tests: records the charts made and the calls on
// them. Used through vi.mock('lightweight-charts', () => import('./chart-mock')).
import { vi } from 'vitest';

export const LineSeries = { type: 'Line' };

export interface FakeChart {
  container: HTMLElement;
  options: unknown;
  series: Array<{ type: unknown; options: unknown; setData: ReturnType<typeof vi.fn> }>;
  fitContent: ReturnType<typeof vi.fn>;
  remove: ReturnType<typeof vi.fn>;
  /** Every call on the chart and its series, in order, by name. */
  calls: string[];
}

export const charts: FakeChart[] = [];

export function resetCharts(): void {
  charts.length = 0;
}

export function createChart(container: HTMLElement, options: unknown) {
  const calls: string[] = [];
  const fitContent = vi.fn(() => void calls.push('fitContent'));
  const chart: FakeChart = {
    container,
    options,
    series: [],
    fitContent,
    remove: vi.fn(() => void calls.push('remove')),
    calls,
  };
  charts.push(chart);
  return {
    addSeries(type: unknown, seriesOptions: unknown) {
      calls.push('addSeries');
      const series = { type, options: seriesOptions, setData: vi.fn(() => void calls.push('setData')) };
      chart.series.push(series);
      return series;
    },
    timeScale: () => ({ fitContent }),
    remove: chart.remove,
  };
}
