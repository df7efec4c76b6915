// Keeps the chart's series in step with its layers: sets the main line's data, and adds,
// fills and removes one series per study that is on. Options are applied only when they
// change, so the plain chart gets exactly its line and nothing else.
import { HistogramSeries, LineSeries } from 'lightweight-charts';
import type {
  IChartApi,
  ISeriesApi,
  LineSeriesPartialOptions,
  LineStyle,
  PriceFormat,
  SeriesType,
  UTCTimestamp,
} from 'lightweight-charts';
import type { ChartLayers } from './chart-layers';
import type { TimedValue } from './chart-studies';

const RISE_COLOUR = '#34d399';
const FALL_COLOUR = '#f43f5e';
const COMPARED_COLOUR = '#5a5a63';
// Each compared line in the compared colour, told apart by its dashes: solid, dashed, dotted.
const COMPARED_STYLES = [0, 2, 1] as LineStyle[];
const VOLUME_UP = 'rgba(34, 197, 94, 0.4)';
const VOLUME_DOWN = 'rgba(244, 63, 94, 0.4)';
const VOLUME_SCALE = 'volume';

const STUDY_LINE: LineSeriesPartialOptions = {
  lineWidth: 1,
  priceLineVisible: false,
  lastValueVisible: false,
  crosshairMarkerVisible: false,
};
const MA_COLOURS = { ma50: '#a1a1aa', ma200: '#71717a' } as const;

const PRICE_FORMAT: PriceFormat = { type: 'price', precision: 2, minMove: 0.01 };
const PERCENT_FORMAT: PriceFormat = {
  type: 'custom',
  minMove: 0.01,
  formatter: (value: number) => `${value.toFixed(2)}%`,
};
// The library's default margins of the right scale, and the room kept below the line for volume.
const PLAIN_MARGINS = { top: 0.2, bottom: 0.1 };
const VOLUME_MARGINS = { top: 0.1, bottom: 0.25 };

function asData(values: readonly TimedValue[]) {
  return values.map(({ time, value }) => ({ time: time as UTCTimestamp, value }));
}

export class StudySeries {
  private readonly studies = new Map<string, ISeriesApi<SeriesType>>();
  private percent = false;
  private fell = false;

  constructor(
    private readonly chart: IChartApi,
    private readonly main: ISeriesApi<'Line'>,
  ) {}

  apply(layers: ChartLayers): void {
    if (layers.fell !== this.fell) {
      this.fell = layers.fell;
      this.main.applyOptions({ color: layers.fell ? FALL_COLOUR : RISE_COLOUR });
    }
    const format = layers.percent ? PERCENT_FORMAT : PRICE_FORMAT;
    const formatChanged = layers.percent !== this.percent;
    this.percent = layers.percent;
    if (formatChanged) this.main.applyOptions({ priceFormat: format });
    this.main.setData(asData(layers.main));

    this.line('ma50', layers.ma50, { ...STUDY_LINE, color: MA_COLOURS.ma50 }, format, formatChanged);
    this.line('ma200', layers.ma200, { ...STUDY_LINE, color: MA_COLOURS.ma200 }, format, formatChanged);

    const comparedKeys = new Set<string>();
    layers.compared.forEach((line, index) => {
      const key = `compare:${line.symbol}`;
      comparedKeys.add(key);
      const style = {
        ...STUDY_LINE,
        color: COMPARED_COLOUR,
        lineStyle: COMPARED_STYLES[index % COMPARED_STYLES.length],
      };
      this.line(key, line.data, style, format, true);
    });
    for (const key of [...this.studies.keys()])
      if (key.startsWith('compare:') && !comparedKeys.has(key)) this.drop(key);

    this.volume(layers);
  }

  /** Adds, fills or removes the line series under key; values undefined means the study is off. */
  private line(
    key: string,
    values: readonly TimedValue[] | undefined,
    options: LineSeriesPartialOptions,
    format: PriceFormat,
    formatChanged: boolean,
  ): void {
    if (values === undefined) {
      this.drop(key);
      return;
    }
    let series = this.studies.get(key);
    if (!series) {
      series = this.chart.addSeries(LineSeries, { ...options, priceFormat: format });
      this.studies.set(key, series);
    } else if (formatChanged) {
      series.applyOptions({ ...options, priceFormat: format });
    }
    series.setData(asData(values));
  }

  private volume(layers: ChartLayers): void {
    if (layers.volume === undefined) {
      if (this.studies.has(VOLUME_SCALE)) {
        this.drop(VOLUME_SCALE);
        this.chart.priceScale('right').applyOptions({ scaleMargins: PLAIN_MARGINS });
      }
      return;
    }
    let series = this.studies.get(VOLUME_SCALE);
    if (!series) {
      series = this.chart.addSeries(HistogramSeries, {
        priceScaleId: VOLUME_SCALE,
        priceFormat: { type: 'volume' },
        priceLineVisible: false,
        lastValueVisible: false,
      });
      this.studies.set(VOLUME_SCALE, series);
      // The bars take the bottom fifth; the line keeps clear of them.
      this.chart.priceScale(VOLUME_SCALE).applyOptions({ scaleMargins: { top: 0.8, bottom: 0 } });
      this.chart.priceScale('right').applyOptions({ scaleMargins: VOLUME_MARGINS });
    }
    series.setData(
      layers.volume.map(({ time, value, up }) => ({
        time: time as UTCTimestamp,
        value,
        color: up ? VOLUME_UP : VOLUME_DOWN,
      })),
    );
  }

  private drop(key: string): void {
    const series = this.studies.get(key);
    if (!series) return;
    this.chart.removeSeries(series);
    this.studies.delete(key);
  }
}
