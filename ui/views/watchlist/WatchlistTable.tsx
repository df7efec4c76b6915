import type { Quote } from '../../api/market-types';
import type { Spark } from '../../api/spark';
import type { SortColumn, WatchlistSort } from '../../api/watchlist-sort-store';
import { DataTable, tableClass } from '../../kit/DataTable';
import { DeltaText } from '../../kit/DeltaText';
import { Sparkline } from '../../kit/Sparkline';
import { DASH, formatCompact, formatCurrency, formatPercent, formatSigned } from '../../kit/format';
import { SortHeader } from './SortHeader';
import { sortedPositions } from './watchlist-sort';
import './WatchlistTable.css';

export interface WatchlistTableProps {
  symbols: readonly string[];
  /** Quotes by upper-cased symbol. */
  quotes: ReadonlyMap<string, Quote>;
  /** The day's closes by upper-cased symbol. */
  sparks: ReadonlyMap<string, Spark>;
  /** The column the rows are sorted by; null keeps the list's own order. */
  sort: WatchlistSort | null;
  onSort: (column: SortColumn) => void;
  onPick: (symbol: string) => void;
  onRemove: (symbol: string) => void;
}

/** One row per listed symbol, in list order or sorted by a column, each with its quote or dashes. */
export function WatchlistTable({ symbols, quotes, sparks, sort, onSort, onPick, onRemove }: WatchlistTableProps) {
  const header = (column: SortColumn, label: string, right = false) => (
    <SortHeader column={column} label={label} right={right} sort={sort} onSort={onSort} />
  );
  return (
    <DataTable>
      <thead>
        <tr>
          {header('symbol', 'Sym')}
          {header('name', 'Name')}
          {header('price', 'Last', true)}
          <th class={`${tableClass.headRight} watchlist-day`}>Day</th>
          {header('change', 'Δ', true)}
          {header('changePercent', '%', true)}
          {header('marketCap', 'Mkt cap', true)}
          <th class={`${tableClass.headRight} watchlist-remove-column`} />
        </tr>
      </thead>
      <tbody>
        {sortedPositions(symbols, quotes, sort).map((position) => (
          // Server lists may repeat a symbol, so the position keeps keys unique.
          <WatchlistRow
            key={`${position}:${symbols[position]}`}
            symbol={symbols[position]}
            quote={quotes.get(symbols[position])}
            spark={sparks.get(symbols[position])}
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
  spark: Spark | undefined;
  onPick: (symbol: string) => void;
  onRemove: (symbol: string) => void;
}

function WatchlistRow({ symbol, quote, spark, onPick, onRemove }: WatchlistRowProps) {
  const name = quote?.shortName || quote?.longName || DASH;
  return (
    <tr class={tableClass.row}>
      <td class={tableClass.cell}>
        <button type="button" class="watchlist-symbol symbol-link num" onClick={() => onPick(symbol)}>
          {symbol}
        </button>
      </td>
      <td class={`${tableClass.cell} watchlist-name text-secondary`}>
        <span class="watchlist-name-text">{name}</span>
      </td>
      <td class={tableClass.numCell}>{formatCurrency(quote?.regularMarketPrice, quote?.currency || 'USD')}</td>
      <td class={`${tableClass.cell} watchlist-day`}>
        {spark && (
          <Sparkline points={spark.points} previousClose={spark.previousClose} delta={dayChange(quote, spark)} />
        )}
      </td>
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
      <td class={`${tableClass.numCell} watchlist-market-cap text-secondary`}>{formatCompact(quote?.marketCap)}</td>
      <td class={`${tableClass.numCell} watchlist-remove-column`}>
        <button
          type="button"
          class="watchlist-remove text-muted"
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

/** The quote's change, or without a quote the line's own move from the previous close. */
function dayChange(quote: Quote | undefined, spark: Spark): number | null | undefined {
  if (quote) return quote.regularMarketChange;
  const last = spark.points.at(-1)?.c;
  return last === undefined || spark.previousClose === undefined ? undefined : last - spark.previousClose;
}
