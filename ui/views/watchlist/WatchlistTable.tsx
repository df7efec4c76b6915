import type { Quote } from '../../api/market-types';
import { DataTable, tableClass } from '../../kit/DataTable';
import { DeltaText } from '../../kit/DeltaText';
import { DASH, formatCompact, formatCurrency, formatPercent, formatSigned } from '../../kit/format';
import './WatchlistTable.css';

export interface WatchlistTableProps {
  symbols: readonly string[];
  /** Quotes by upper-cased symbol. */
  quotes: ReadonlyMap<string, Quote>;
  onPick: (symbol: string) => void;
  onRemove: (symbol: string) => void;
}

/** One row per listed symbol, in list order, each with its quote or dashes. */
export function WatchlistTable({ symbols, quotes, onPick, onRemove }: WatchlistTableProps) {
  return (
    <DataTable>
      <thead>
        <tr>
          <th class={tableClass.head}>Sym</th>
          <th class={tableClass.head}>Name</th>
          <th class={tableClass.headRight}>Last</th>
          <th class={tableClass.headRight}>Δ</th>
          <th class={tableClass.headRight}>%</th>
          <th class={tableClass.headRight}>Mkt cap</th>
          <th class={`${tableClass.headRight} watchlist-remove-column`} />
        </tr>
      </thead>
      <tbody>
        {symbols.map((symbol, position) => (
          // Server lists may repeat a symbol, so the position keeps keys unique.
          <WatchlistRow
            key={`${position}:${symbol}`}
            symbol={symbol}
            quote={quotes.get(symbol)}
            onPick={onPick}
            onRemove={onRemove}
          />
        ))}
      </tbody>
    </DataTable>
  );
}

interface WatchlistRowProps {
  symbol: string;
  quote: Quote | undefined;
  onPick: (symbol: string) => void;
  onRemove: (symbol: string) => void;
}

function WatchlistRow({ symbol, quote, onPick, onRemove }: WatchlistRowProps) {
  const name = quote?.shortName || quote?.longName || DASH;
  return (
    <tr class={tableClass.row}>
      <td class={tableClass.cell}>
        <button type="button" class="watchlist-symbol num" onClick={() => onPick(symbol)}>
          {symbol}
        </button>
      </td>
      <td class={`${tableClass.cell} watchlist-name`}>
        <span class="watchlist-name-text">{name}</span>
      </td>
      <td class={tableClass.numCell}>{formatCurrency(quote?.regularMarketPrice, quote?.currency || 'USD')}</td>
      <td class={tableClass.numCell}>
        {/* Without a quote there is no delta, so the dash keeps the surrounding colour. */}
        <DeltaText delta={quote ? quote.regularMarketChange : undefined}>
          {formatSigned(quote?.regularMarketChange, 2)}
        </DeltaText>
      </td>
      <td class={tableClass.numCell}>
        <DeltaText delta={quote ? quote.regularMarketChangePercent : undefined}>
          {formatPercent(quote?.regularMarketChangePercent, 2)}
        </DeltaText>
      </td>
      <td class={`${tableClass.numCell} watchlist-market-cap`}>{formatCompact(quote?.marketCap)}</td>
      <td class={`${tableClass.numCell} watchlist-remove-column`}>
        <button
          type="button"
          class="watchlist-remove"
          title="Remove"
          aria-label={`Remove ${symbol}`}
          onClick={() => onRemove(symbol)}
        >
          ✕
        </button>
      </td>
    </tr>
  );
}
