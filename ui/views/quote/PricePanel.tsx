// The "Price" panel: the range buttons and the chart of the selected range.
import { useRef } from 'preact/hooks';
import type { ChartChoices } from '../../api/chart-choices';
import type { ChartPoint } from '../../api/market-types';
import { classNames } from '../../kit/class-names';
import { Panel, PanelHeader } from '../../kit/Panel';
import { CHART_RANGES, type ChartRange } from './chart-ranges';
import { PriceChart, type ComparedLine } from './PriceChart';
import { StudiesRow } from './StudiesRow';
import './PricePanel.css';

/** Ranges whose points are samples within the day rather than one a day. */
const INTRADAY_RANGES: readonly ChartRange[] = ['1d', '5d'];
const ARROW_STEPS: Record<string, number> = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };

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
  const buttons = useRef<Array<HTMLButtonElement | null>>([]);
  // A radio group: one Tab stop, the selected range; the arrow keys select the next or the
  // previous one, round from the last to the first.
  const onKeyDown = (event: KeyboardEvent) => {
    const step = ARROW_STEPS[event.key];
    if (step === undefined) return;
    event.preventDefault();
    const at = CHART_RANGES.indexOf(range);
    const next = (at + step + CHART_RANGES.length) % CHART_RANGES.length;
    onRange(CHART_RANGES[next]);
    buttons.current[next]?.focus();
  };
  const actions = (
    <div class="price-panel-actions row">
      <StudiesRow symbol={symbol} choices={studies} onChange={onStudies} />
      <div class="price-panel-ranges row" role="radiogroup" aria-label="Chart range" onKeyDown={onKeyDown}>
        {CHART_RANGES.map((r, index) => (
          <button
            key={r}
            ref={(element) => void (buttons.current[index] = element)}
            type="button"
            role="radio"
            class={classNames(
              'price-range-button text-muted quiet-button',
              r === range && 'price-range-button-selected',
            )}
            aria-checked={r === range}
            tabIndex={r === range ? 0 : -1}
            onClick={() => onRange(r)}
          >
            {r.toUpperCase()}
          </button>
        ))}
      </div>
      <span class="price-panel-symbol side-note num">{symbol}</span>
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
