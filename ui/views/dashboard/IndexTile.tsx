import type { Quote } from '../../api/market-types';
import { ChangePair } from '../../kit/ChangePair';
import { DeltaText } from '../../kit/DeltaText';
import { formatCurrency } from '../../kit/format';
import './IndexTile.css';

export interface IndexTileProps {
  symbol: string;
  label: string;
  quote: Quote | undefined;
  onPick: (symbol: string) => void;
}

/** One index of the strip: label and symbol, price in its currency, change and change percent. */
export function IndexTile({ symbol, label, quote, onPick }: IndexTileProps) {
  return (
    <button type="button" class="index-tile column row-hover" onClick={() => onPick(symbol)}>
      <span class="index-tile-top">
        <span class="index-tile-label truncate">{label}</span>
        <span class="index-tile-symbol side-note num">{symbol}</span>
      </span>
      <DeltaText class="index-tile-price">
        {formatCurrency(quote?.regularMarketPrice, quote?.currency || 'USD')}
      </DeltaText>
      <span class="index-tile-change">
        <ChangePair value={quote?.regularMarketChange} pct={quote?.regularMarketChangePercent} />
      </span>
    </button>
  );
}
