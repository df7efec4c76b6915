// Where the price sits in the day's and the 52 weeks' range, in the quote currency.
import type { Quote } from '../../api/market-types';
import { formatCurrency } from '../../kit/format';
import { Panel, PanelHeader } from '../../kit/Panel';
import { RangeBar } from '../../kit/RangeBar';

export interface RangePanelsProps {
  quote: Quote | undefined;
  price: number | undefined;
}

export function RangePanels({ quote, price }: RangePanelsProps) {
  const currency = quote?.currency || 'USD';
  const format = (value: number | null | undefined) => formatCurrency(value, currency);
  return (
    <div class="range-panels panel-pair">
      <Panel>
        <PanelHeader label="Day range" />
        <div class="range-panels-body panel-body">
          <RangeBar
            low={quote?.regularMarketDayLow}
            high={quote?.regularMarketDayHigh}
            current={price}
            format={format}
          />
        </div>
      </Panel>
      <Panel>
        <PanelHeader label="52-week range" />
        <div class="range-panels-body panel-body">
          <RangeBar
            low={quote?.fiftyTwoWeekLow}
            high={quote?.fiftyTwoWeekHigh}
            current={price}
            format={format}
            labelLow="52w L"
            labelHigh="52w H"
          />
        </div>
      </Panel>
    </div>
  );
}
