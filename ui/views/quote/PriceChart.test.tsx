import { act, cleanup, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { NO_STUDIES, type ChartChoices } from '../../api/chart-choices';
import type { ChartPoint } from '../../api/market-types';
import { charts, HistogramSeries, LineSeries, liveSeries, resetCharts } from '../../testing/fake-chart';
import { PriceChart } from './PriceChart';

vi.mock('lightweight-charts', () => import('../../testing/fake-chart'));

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

describe('PriceChart studies', () => {
  const studies = (more: Partial<ChartChoices>): ChartChoices => ({ ...NO_STUDIES, ...more });
  const long = points(...Array.from({ length: 60 }, (_, i) => 100 + i));

  it('adds a series when a study turns on and removes it when it turns off, on the same chart', () => {
    const { rerender } = render(<PriceChart points={long} />);
    rerender(<PriceChart points={long} studies={studies({ ma50: true, ma200: true })} />);
    const [chart] = charts;
    // MA 200 has too few points in this range: its series is there, without a line.
    expect(liveSeries(chart)).toHaveLength(3);
    expect(liveSeries(chart)[1].setData.mock.lastCall![0]).toHaveLength(11);
    expect(liveSeries(chart)[2].setData.mock.lastCall![0]).toEqual([]);
    rerender(<PriceChart points={long} studies={studies({ volume: true })} />);
    expect(liveSeries(chart).map((s) => s.type)).toEqual([LineSeries, HistogramSeries]);
    expect(chart.scales.volume).toEqual([{ scaleMargins: { top: 0.8, bottom: 0 } }]);
    rerender(<PriceChart points={long} />);
    expect(liveSeries(chart)).toHaveLength(1);
    expect(charts).toHaveLength(1);
    // The line's scale gets its margins back once the bars are gone.
    expect(chart.scales.right.at(-1)).toEqual({ scaleMargins: { top: 0.2, bottom: 0.1 } });
  });

  it('shows a compared symbol as percent change on a percent scale, and returns to prices', () => {
    const compared = [{ symbol: '^GSPC', points: points(50, 55) }];
    const on = studies({ compare: true, compared: ['^GSPC'] });
    const { rerender } = render(<PriceChart points={points(100, 110)} studies={on} compared={compared} />);
    const [chart] = charts;
    const [main, other] = liveSeries(chart);
    expect(main.setData.mock.lastCall![0].map((p: { value: number }) => Math.round(p.value))).toEqual([0, 10]);
    expect(other.options).toMatchObject({ color: '#5a5a63', priceFormat: { type: 'custom' } });
    expect((main.options.priceFormat as { formatter: (v: number) => string }).formatter(12.345)).toBe('12.35%');
    rerender(<PriceChart points={points(100, 110)} studies={studies({ compared: ['^GSPC'] })} compared={compared} />);
    expect(liveSeries(chart)).toHaveLength(1);
    expect(main.options.priceFormat).toEqual({ type: 'price', precision: 2, minMove: 0.01 });
    expect(main.setData.mock.lastCall![0]).toEqual([
      { time: 1_700_000_000, value: 100 },
      { time: 1_700_000_060, value: 110 },
    ]);
  });

  it('colours the line red for a falling range only when colour by change is on', () => {
    const { rerender } = render(<PriceChart points={points(3, 2)} />);
    const [main] = charts[0].series;
    expect(main.applyOptions).not.toHaveBeenCalled();
    rerender(<PriceChart points={points(3, 2)} studies={studies({ colourByChange: true })} />);
    expect(main.options.color).toBe('#f43f5e');
    rerender(<PriceChart points={points(2, 3)} studies={studies({ colourByChange: true })} />);
    expect(main.options.color).toBe('#34d399');
  });

  it('shows the legend only while the pointer is on the chart', () => {
    const { container } = render(<PriceChart points={points(100, 105)} symbol="IBM" />);
    const legend = () => container.querySelector('.price-chart-legend');
    expect(legend()).toBeNull();
    act(() => charts[0].moveCrosshair({ time: 1_700_000_060, point: { x: 5, y: 5 } }));
    expect(legend()?.textContent).toBe('Nov 14, 2023IBM 105 +5.00%');
    act(() => charts[0].moveCrosshair({}));
    expect(legend()).toBeNull();
  });
});
