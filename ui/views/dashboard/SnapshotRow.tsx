import type { Quote } from '../../api/market-types';
import { DeltaText } from '../../kit/DeltaText';
import { formatCurrency, formatPercent } from '../../kit/format';
import './SnapshotRow.css';

export interface SnapshotRowProps {
  symbol: string;
  label: string;
  quote: Quote | undefined;
  onPick: (symbol: string) => void;
}

/** A compact line of the snapshot panel: label and symbol, price and change percent. */
export function SnapshotRow({ symbol, label, quote, onPick }: SnapshotRowProps) {
  return (
    <li class="snapshot-row">
      <button type="button" class="snapshot-row-button row-between row-hover" onClick={() => onPick(symbol)}>
        <span class="snapshot-row-names column">
          <span class="snapshot-row-label">{label}</span>
          <span class="snapshot-row-symbol side-note num">{symbol}</span>
        </span>
        <span class="snapshot-row-figures column">
          <DeltaText class="snapshot-row-price">
            {formatCurrency(quote?.regularMarketPrice, quote?.currency || 'USD')}
          </DeltaText>
          <DeltaText class="snapshot-row-change" delta={quote?.regularMarketChangePercent}>
            {formatPercent(quote?.regularMarketChangePercent, 2)}
          </DeltaText>
        </span>
      </button>
    </li>
  );
}
