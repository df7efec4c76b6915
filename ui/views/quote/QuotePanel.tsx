// The head of the page: where the symbol trades, the watchlist button, the symbol with its
// name, price and change, and the grid of key figures.
import type { ComponentChildren } from 'preact';
import type { Quote } from '../../api/market-types';
import { ChangePair } from '../../kit/ChangePair';
import { DeltaText } from '../../kit/DeltaText';
import { DASH, formatCompact, formatCurrency } from '../../kit/format';
import { Panel, PanelHeader } from '../../kit/Panel';
import { StatCell } from '../../kit/StatCell';
import type { QuoteFigures } from './quote-figures';
import { WatchlistButton } from './WatchlistButton';
import './QuotePanel.css';

export interface QuotePanelProps {
  symbol: string;
  quote: Quote | undefined;
  figures: QuoteFigures;
  inWatchlist: boolean;
  onToggleWatchlist: () => void;
  /** Beside the watchlist button: the menu of every list. */
  listsMenu?: ComponentChildren;
}

function Separator() {
  return <span class="quote-panel-separator separator">·</span>;
}

export function QuotePanel({ symbol, quote, figures, inWatchlist, onToggleWatchlist, listsMenu }: QuotePanelProps) {
  const quoteCurrency = quote?.currency || 'USD';
  const usd = (value: number | null | undefined) => formatCurrency(value, 'USD');
  const keyFigures: Array<[string, string]> = [
    ['Open', usd(quote?.regularMarketOpen)],
    ['Prev cls', usd(quote?.regularMarketPreviousClose)],
    ['Day low', usd(quote?.regularMarketDayLow)],
    ['Day high', usd(quote?.regularMarketDayHigh)],
    ['52w low', usd(quote?.fiftyTwoWeekLow)],
    ['52w high', usd(quote?.fiftyTwoWeekHigh)],
    ['Volume', formatCompact(figures.volume)],
    ['Avg 3m', formatCompact(figures.avgVolume3m)],
    ['Avg 10d', formatCompact(figures.avgVolume10d)],
    ['Mkt cap', formatCompact(figures.marketCap)],
    ['50d MA', usd(figures.fiftyDayAverage)],
    ['200d MA', usd(figures.twoHundredDayAverage)],
  ];
  const label = (
    <span class="quote-panel-where row">
      <span class="quote-panel-exchange text-secondary num">{quote?.exchange || DASH}</span>
      <Separator />
      <span>{quote?.marketState || DASH}</span>
      <Separator />
      <span class="num">{quote?.currency || 'USD'}</span>
      {figures.sector && (
        <span class="quote-panel-sector-group">
          <Separator />
          <span class="quote-panel-sector text-secondary plain-case">{figures.sector}</span>
        </span>
      )}
    </span>
  );
  return (
    <Panel class="quote-panel">
      <PanelHeader
        label={label}
        actions={
          <span class="watchlist-button-group">
            <WatchlistButton inList={inWatchlist} onToggle={onToggleWatchlist} />
            {listsMenu}
          </span>
        }
      />
      <div class="quote-panel-body">
        <div class="quote-panel-identity">
          <h1 class="quote-panel-symbol">{symbol}</h1>
          <div class="quote-panel-name truncate text-secondary">{quote?.shortName || quote?.longName || ''}</div>
          <div class="quote-panel-price-line">
            <DeltaText class="quote-panel-price">{formatCurrency(figures.price, quoteCurrency)}</DeltaText>
            <span class="quote-panel-change">
              <ChangePair value={quote?.regularMarketChange} pct={quote?.regularMarketChangePercent} />
            </span>
          </div>
        </div>
        <div class="quote-panel-key-figures">
          {keyFigures.map(([caption, value]) => (
            <StatCell key={caption} label={caption} value={value} />
          ))}
        </div>
      </div>
    </Panel>
  );
}
