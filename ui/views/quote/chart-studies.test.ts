import { describe, expect, it } from 'vitest';
import type { ChartPoint } from '../../api/market-types';
import { chartLayers } from './chart-layers';
import { NO_STUDIES } from '../../api/chart-choices';
import { legendAt } from './chart-legend';
import { movingAverage, percentFrom, rangeRose, volumeBars } from './chart-studies';

const at = (...closes: Array<number | null>): ChartPoint[] => closes.map((c, i) => ({ t: 100 + i, c }));
const values = (list: Array<{ value: number }>) => list.map((p) => p.value);

describe('moving averages', () => {
  it.each([
    ['a window of 3 over 5 closes', at(1, 2, 3, 4, 5), 3, [2, 3, 4]],
    ['a window as long as the range', at(2, 4), 2, [3]],
    ['fewer closes than the window', at(1, 2), 3, []],
    ['an empty range', at(), 2, []],
    ['nulls skipped, not counted as zero', at(1, null, 3, null, 5), 2, [2, 4]],
    ['a window of one is the closes', at(4, 5), 1, [4, 5]],
  ])('%s', (_name, points, window, expected) => {
    expect(values(movingAverage(points, window))).toEqual(expected);
  });

  it('dates each average at the last close of its window', () => {
    expect(movingAverage(at(1, null, 3, 5), 2).map((p) => p.time)).toEqual([102, 103]);
  });
});

describe('percent change from the first close', () => {
  it.each([
    ['rises and falls', 200, [200, 210, 190], [0, 5, -5]],
    ['a base of zero draws nothing', 0, [0, 1], []],
    ['no base draws nothing', undefined, [1, 2], []],
  ])('%s', (_name, base, given, expected) => {
    const result = values(
      percentFrom(
        given.map((value, time) => ({ time, value })),
        base,
      ),
    );
    expect(result.map((v) => Math.round(v * 1e9) / 1e9)).toEqual(expected);
  });
});

describe('volume bars', () => {
  it('colours each bar by the close against the previous close, skipping gaps', () => {
    const points: ChartPoint[] = [
      { t: 1, c: 10, v: 100 },
      { t: 2, c: 9, v: 200 },
      { t: 3, c: null, v: 300 },
      { t: 4, c: 9, v: 400 },
      { t: 5, c: 11 },
      { t: 6, c: 10, v: null },
      { t: 7, c: 12, v: 700 },
    ];
    expect(volumeBars(points)).toEqual([
      { time: 1, value: 100, up: true },
      { time: 2, value: 200, up: false },
      { time: 4, value: 400, up: true },
      { time: 7, value: 700, up: true },
    ]);
  });
});

describe('the range direction', () => {
  it.each([
    [at(1, 2), true],
    [at(2, 2), true],
    [at(2, null, 1), false],
    [at(5), undefined],
  ])('%j rose: %s', (points, expected) => {
    expect(rangeRose(points)).toBe(expected);
  });
});

describe('chart layers', () => {
  const own = at(100, 110, 90);
  const other = [{ symbol: '^GSPC', points: at(50, 55, 60) }];

  it('with every study off is the plain closes and nothing else', () => {
    const layers = chartLayers(own, 'IBM', NO_STUDIES, other);
    expect(layers).toMatchObject({ percent: false, fell: false, compared: [] });
    expect(values(layers.main)).toEqual([100, 110, 90]);
    expect(layers.ma50 ?? layers.ma200 ?? layers.volume).toBeUndefined();
  });

  it('compares as percent from each line’s own first close', () => {
    const layers = chartLayers(own, 'IBM', { ...NO_STUDIES, compare: true, compared: ['^GSPC'] }, other);
    expect(layers.percent).toBe(true);
    expect(values(layers.main).map(Math.round)).toEqual([0, 10, -10]);
    expect(values(layers.compared[0].data).map(Math.round)).toEqual([0, 10, 20]);
  });

  it('colours the line as a fall only when asked and the range fell', () => {
    expect(chartLayers(own, 'IBM', { ...NO_STUDIES, colourByChange: true }, []).fell).toBe(true);
    expect(chartLayers(at(1, 2), 'IBM', { ...NO_STUDIES, colourByChange: true }, []).fell).toBe(false);
  });

  it('gives the legend each line’s raw value and its change from the range’s start', () => {
    const layers = chartLayers(own, 'IBM', { ...NO_STUDIES, compare: true, compared: ['^GSPC'] }, other);
    const legend = legendAt(102, false, layers.legend, layers.percent);
    expect(legend.time).toBe('Jan 1, 1970');
    expect(legend.scale).toMatch(/%/);
    expect(legend.rows).toEqual([
      { label: 'IBM', value: '90', change: '-10.00%', delta: expect.closeTo(-10, 9) },
      { label: '^GSPC', value: '60', change: '+20.00%', delta: expect.closeTo(20, 9) },
    ]);
  });
});
