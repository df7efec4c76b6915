// The "Price" panel: the range buttons and the chart of the selected range.
import type { ChartChoices } from '../../api/chart-choices';
import type { ChartPoint } from '../../api/market-types';
import { classNames } from '../../kit/class-names';
import { Panel, PanelHeader } from '../../kit/Panel';
import { PriceChart, type ComparedLine } from './PriceChart';
import { StudiesRow } from './StudiesRow';
import './PricePanel.css';

/** The chart ranges, in the order of their buttons. */
export const CHART_RANGES = ['1d', '5d', '1mo', '6mo', '1y', '5y', 'max'] as const;
export type ChartRange = (typeof CHART_RANGES)[number];
export const DEFAULT_CHART_RANGE: ChartRange = '1mo';
/** Ranges whose points are samples within the day rather than one a day. */
const INTRADAY_RANGES: readonly ChartRange[] = ['1d', '5d'];

export interface PricePanelProps {
  symbol: string;
  range: ChartRange;
  points: readonly ChartPoint[];
  onRange: (range: ChartRange) => void;
  studies: ChartChoices;
  onStudies: (next: ChartChoices) => void;
  compared: readonly ComparedLine[];
}

export function PricePanel({ symbol, range, points, onRange, studies, onStudies, compared }: PricePanelProps) {
  const actions = (
    <div class="price-panel-actions">
      <StudiesRow symbol={symbol} choices={studies} onChange={onStudies} />
      <div class="price-panel-ranges">
        {CHART_RANGES.map((r) => (
          <button
            key={r}
            type="button"
            class={classNames('price-range-button', r === range && 'price-range-button-selected')}
            aria-pressed={r === range}
            onClick={() => onRange(r)}
          >
            {r.toUpperCase()}
          </button>
        ))}
      </div>
      <span class="price-panel-symbol num">{symbol}</span>
    </div>
  );
  return (
    <Panel class="price-panel">
      <PanelHeader label="Price" actions={actions} />
      <div class="price-panel-body">
        <PriceChart
          points={points}
          symbol={symbol}
          intraday={INTRADAY_RANGES.includes(range)}
          studies={studies}
          compared={compared}
        />
      </div>
    </Panel>
  );
}
