// The watchlist as CSV: one symbol per line under a "symbol" header, and reading an
// imported list into the symbols it would add and the rows it refuses.
import { detectSeparator, parseCsv, writeCsv } from '../../kit/csv';
import { findColumns, UNKNOWN_LAYOUT } from '../../kit/csv-layout';

export function watchlistCsv(symbols: readonly string[]): string {
  return writeCsv([['symbol'], ...symbols.map((symbol) => [symbol])]);
}

export interface SymbolImportRow {
  line: number;
  symbol: string;
  problem?: string;
}

export interface SymbolImportPlan {
  rows: SymbolImportRow[];
  problem?: string;
}

/** Symbols upper-cased; one already listed, or listed twice in the file, is refused. */
export function planWatchlistImport(text: string, listed: readonly string[]): SymbolImportPlan {
  const [header, ...data] = parseCsv(text, detectSeparator(text));
  const { symbol: column } = header
    ? findColumns(header.fields, { symbol: ['symbol', 'ticker', 'ticker symbol'] })
    : {};
  if (column === undefined) return { rows: [], problem: UNKNOWN_LAYOUT };
  const already = new Set(listed.map((s) => s.toUpperCase()));
  const seen = new Map<string, number>();
  const rows = data.map(({ line, fields }): SymbolImportRow => {
    const symbol = (fields[column] ?? '').trim().toUpperCase();
    if (symbol === '') return { line, symbol, problem: 'Symbol is required' };
    const first = seen.get(symbol);
    if (first !== undefined) return { line, symbol, problem: `Duplicate of row ${first}` };
    seen.set(symbol, line);
    if (already.has(symbol)) return { line, symbol, problem: 'Already in the watchlist' };
    return { line, symbol };
  });
  return { rows };
}
