import type { JSX } from 'preact';
import type { Quote } from '../../api/market-types';
import { DeltaText } from '../../kit/DeltaText';
import { formatPercent } from '../../kit/format';
import { Panel, PanelHeader } from '../../kit/Panel';
import { groupPrice } from './dashboard-data';
import { PanelNote } from './PanelNote';
import type { GroupSymbol } from './dashboard-symbols';
import './QuoteGroupPanel.css';

export interface QuoteGroupPanelProps {
  label: string;
  group: readonly GroupSymbol[];
  quotes: ReadonlyMap<string, Quote>;
  /** Fraction digits of the prices. */
  decimals: number;
  /** Written after every price, such as "%" for yields. */
  priceSuffix: string;
  onPick: (symbol: string) => void;
}

/** Columns from 1024 px of window width: 4, 6 or 8, by the size of the group. */
export function wideGroupColumns(size: number): number {
  return size <= 4 ? 4 : size <= 6 ? 6 : 8;
}

/** A panel of one quote group: label, plain price and day change percent per symbol. */
export function QuoteGroupPanel({ label, group, quotes, decimals, priceSuffix, onPick }: QuoteGroupPanelProps) {
  const layout = { '--group-cols-wide': wideGroupColumns(group.length) } as JSX.CSSProperties;
  return (
    <Panel class="quote-group-panel">
      <PanelHeader label={label} actions={<PanelNote>{group.length}</PanelNote>} />
      <div class="quote-group-grid tile-grid" style={layout}>
        {group.map(({ symbol, label: cellLabel }) => {
          const quote = quotes.get(symbol);
          return (
            <button type="button" key={symbol} class="quote-group-cell column row-hover" onClick={() => onPick(symbol)}>
              <span class="quote-group-label caption truncate">{cellLabel}</span>
              <DeltaText class="quote-group-price">
                {groupPrice(quote?.regularMarketPrice, decimals, priceSuffix)}
              </DeltaText>
              {/* A quote without the field keeps the surrounding colour; a null field is flat. */}
              <DeltaText class="quote-group-change" delta={quote?.regularMarketChangePercent}>
                {formatPercent(quote?.regularMarketChangePercent, 2)}
              </DeltaText>
            </button>
          );
        })}
      </div>
    </Panel>
  );
}
