import { cleanup, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ChartPoint } from '../../api/market-types';
import { charts, LineSeries, resetCharts } from './chart-mock';
import { PriceChart } from './PriceChart';

vi.mock('lightweight-charts', () => import('./chart-mock'));

beforeEach(resetCharts);
afterEach(cleanup);

const points = (...closes: Array<number | null>): ChartPoint[] =>
  closes.map((c, i) => ({ t: 1_700_000_000 + i * 60, c }));

describe('PriceChart', () => {
  it('makes one chart in its own box with the dark theme and one green line', () => {
    const { container } = render(<PriceChart points={[]} />);
    expect(charts).toHaveLength(1);
    const [chart] = charts;
    expect(chart.container).toBe(container.querySelector('.price-chart'));
    expect(chart.options).toEqual({
      autoSize: true,
      localization: { locale: 'en-US' },
      layout: { background: { type: 'solid', color: '#09090b' }, textColor: '#a1a1aa', fontSize: 11 },
      grid: { vertLines: { color: '#18181b' }, horzLines: { color: '#18181b' } },
      rightPriceScale: { borderColor: '#27272a' },
      timeScale: { borderColor: '#27272a', timeVisible: true, secondsVisible: false },
    });
    expect(chart.series).toHaveLength(1);
    expect(chart.series[0].type).toBe(LineSeries);
    expect(chart.series[0].options).toEqual({ color: '#34d399', lineWidth: 2, priceLineVisible: false });
  });

  it('hands over only finite closes, in order with times unchanged, then fits the view', () => {
    const given: ChartPoint[] = [
      { t: 100, c: 1.5 },
      { t: 160, c: null },
      { t: 220, c: Number.NaN },
      { t: 280, c: 2 },
      { t: 340 } as unknown as ChartPoint,
      { t: 400, c: Number.POSITIVE_INFINITY },
      { t: 460, c: 0 },
    ];
    render(<PriceChart points={given} />);
    const [chart] = charts;
    expect(chart.series[0].setData).toHaveBeenCalledWith([
      { time: 100, value: 1.5 },
      { time: 280, value: 2 },
      { time: 460, value: 0 },
    ]);
    expect(chart.calls).toEqual(['addSeries', 'setData', 'fitContent']);
  });

  it('keeps the same chart when the points change, replacing the data wholesale each time', () => {
    const first = points(1, 2);
    const { rerender } = render(<PriceChart points={first} />);
    rerender(<PriceChart points={first} />);
    rerender(<PriceChart points={points(3, null, 4)} />);
    rerender(<PriceChart points={[]} />);
    expect(charts).toHaveLength(1);
    const [chart] = charts;
    expect(chart.series).toHaveLength(1);
    expect(chart.series[0].setData.mock.calls.map(([data]) => data)).toEqual([
      [
        { time: 1_700_000_000, value: 1 },
        { time: 1_700_000_060, value: 2 },
      ],
      [
        { time: 1_700_000_000, value: 3 },
        { time: 1_700_000_120, value: 4 },
      ],
      [],
    ]);
    expect(chart.calls.slice(1)).toEqual(['setData', 'fitContent', 'setData', 'fitContent', 'setData', 'fitContent']);
  });

  it('removes the chart when the view goes', () => {
    const { unmount } = render(<PriceChart points={points(1)} />);
    unmount();
    expect(charts[0].remove).toHaveBeenCalledTimes(1);
  });
});
