// Holdings as CSV: the export's columns, and reading an imported file (this export or a
// broker's) into the holdings it would add and the rows it refuses, with the reason.
import type { Holding, NewHolding } from '../../api/account-types';
import { parseCsv, detectSeparator, writeCsv } from '../../kit/csv';
import { findColumns, UNKNOWN_LAYOUT } from '../../kit/csv-layout';
import { todayLocal } from '../../kit/format';
import { readPosition } from './holding-input';

export const HOLDING_COLUMNS = ['symbol', 'shares', 'cost_basis', 'currency', 'purchased_at', 'notes'];

/** The export: one line per holding with its quote currency and its purchase day in ISO form. */
export function holdingsCsv(holdings: readonly (Holding & { currency: string })[]): string {
  return writeCsv([
    HOLDING_COLUMNS,
    ...holdings.map((h) => [
      h.symbol,
      String(h.shares),
      String(h.costBasis),
      h.currency,
      (h.purchasedAt ?? '').slice(0, 10),
      h.notes ?? '',
    ]),
  ]);
}

const SYNONYMS = {
  symbol: ['symbol', 'ticker', 'ticker symbol', 'instrument symbol'],
  shares: ['shares', 'quantity', 'qty', 'units', 'share count'],
  cost: [
    'cost',
    'cost basis',
    'cost per share',
    'cost share',
    'price',
    'purchase price',
    'average cost',
    'avg cost',
    'average price',
    'avg price',
    'unit cost',
  ],
  date: ['date', 'purchase date', 'purchased', 'purchased at', 'trade date', 'acquired', 'date acquired'],
  notes: ['notes', 'note', 'description', 'comment', 'comments', 'memo'],
} as const;

export interface ImportRow {
  /** The line of the file the row starts on, as a spreadsheet numbers it. */
  line: number;
  symbol: string;
  holding?: NewHolding;
  /** Why the row is refused; absent for a row that will be added. */
  problem?: string;
}

export interface ImportPlan {
  rows: ImportRow[];
  /** Set when the file as a whole cannot be read; rows is then empty. */
  problem?: string;
}

/** The rows of a file as holdings to add or refusals; nothing is sent. */
export function planHoldingsImport(text: string, now = new Date()): ImportPlan {
  const separator = detectSeparator(text);
  const [header, ...data] = parseCsv(text, separator);
  const columns = header ? findColumns(header.fields, SYNONYMS) : {};
  if (columns.symbol === undefined || columns.shares === undefined || columns.cost === undefined) {
    return { rows: [], problem: UNKNOWN_LAYOUT };
  }
  const cell = (fields: string[], index: number | undefined) => (index === undefined ? '' : (fields[index] ?? ''));
  const seen = new Map<string, number>();
  const rows = data.map(({ line, fields }): ImportRow => {
    const symbol = cell(fields, columns.symbol).trim().toUpperCase();
    if (symbol === '') return { line, symbol, problem: 'Symbol is required' };
    const dateText = cell(fields, columns.date);
    const read = readPosition(
      {
        shares: cell(fields, columns.shares),
        cost: cell(fields, columns.cost),
        // A file without purchase days buys today, as the form starts.
        date: dateText.trim() === '' ? todayLocal(now) : dateText,
        notes: cell(fields, columns.notes),
      },
      { decimalComma: separator === ';', now },
    );
    if ('error' in read) return { line, symbol, problem: read.error };
    const key = [symbol, read.shares, read.costBasis, read.purchasedAt].join('\u0000');
    const first = seen.get(key);
    if (first !== undefined) return { line, symbol, problem: `Duplicate of row ${first}` };
    seen.set(key, line);
    const { notes, ...position } = read;
    return { line, symbol, holding: { symbol, ...position, ...(notes ? { notes } : {}) } };
  });
  return { rows };
}

/** Marks the rows whose symbol the service said it has no quote for; unasked ones stay. */
export function refuseUnquoted(plan: ImportPlan, known: ReadonlyMap<string, boolean>): ImportPlan {
  return {
    ...plan,
    rows: plan.rows.map((row) =>
      row.holding && known.get(row.symbol) === false
        ? { line: row.line, symbol: row.symbol, problem: `No quote for ${row.symbol}` }
        : row,
    ),
  };
}

/** The service's "Row N: …" counts the holdings sent; say which line of the file that was. */
export function fileRowMessage(message: string, sent: readonly ImportRow[]): string {
  return message.replace(/\bRow (\d+):/, (whole, n: string) => {
    const row = sent[Number(n) - 1];
    return row ? `Row ${row.line}:` : whole;
  });
}
