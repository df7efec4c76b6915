import { useState } from 'preact/hooks';
import type { Holding } from '../../api/account-types';
import { DataTable, tableClass } from '../../kit/DataTable';
import { DeltaText } from '../../kit/DeltaText';
import { DASH, formatCurrency, formatDay, formatNumber, formatPercent } from '../../kit/format';
import { HoldingEditRow } from './HoldingEditRow';
import type { PortfolioRow } from './portfolio-rows';
import './HoldingsTable.css';

export interface HoldingsTableProps {
  rows: readonly PortfolioRow[];
  onPickSymbol: (symbol: string) => void;
  onRemove: (id: Holding['id']) => void;
  /** Called after an edit was saved. */
  onEdited: () => void;
}

/** A weight with one decimal and no sign: 12.3%. */
export function formatWeight(weight: number | undefined): string {
  if (weight === undefined) return DASH;
  return formatPercent(weight, 1).replace(/^\+/, '');
}

export function HoldingsTable({ rows, onPickSymbol, onRemove, onEdited }: HoldingsTableProps) {
  const [editing, setEditing] = useState<Holding['id'] | undefined>(undefined);
  return (
    <DataTable>
      <thead>
        <tr>
          <th class={tableClass.head}>Sym</th>
          <th class={tableClass.headRight}>Shares</th>
          <th class={tableClass.headRight}>Date</th>
          <th class={tableClass.headRight}>Cost</th>
          <th class={tableClass.headRight}>Price</th>
          <th class={tableClass.headRight}>Market val</th>
          <th class={tableClass.headRight}>P/L</th>
          <th class={tableClass.headRight}>%</th>
          <th class={tableClass.headRight}>Wt</th>
          <th class={`${tableClass.headRight} holdings-actions-column`} />
        </tr>
      </thead>
      <tbody>
        {rows.map((row) =>
          row.id === editing ? (
            <HoldingEditRow
              key={String(row.id)}
              row={row}
              onCancel={() => setEditing(undefined)}
              onSaved={() => {
                setEditing(undefined);
                onEdited();
              }}
            />
          ) : (
            <tr key={String(row.id)} class={tableClass.row}>
              <td class={tableClass.cell}>
                <button type="button" class="holdings-symbol symbol-link num" onClick={() => onPickSymbol(row.symbol)}>
                  {row.symbol}
                </button>
              </td>
              <td class={tableClass.numCell}>{formatNumber(row.shares, 4)}</td>
              <td class={`${tableClass.numCell} holdings-secondary text-secondary`}>{formatDay(row.purchasedAt)}</td>
              <td class={`${tableClass.numCell} holdings-secondary text-secondary`}>
                {formatCurrency(row.costBasis, row.currency)}
              </td>
              <td class={tableClass.numCell}>{formatCurrency(row.price, row.currency)}</td>
              <td class={`${tableClass.numCell} holdings-market-value`}>
                {formatCurrency(row.marketValue, row.currency)}
              </td>
              <td class={tableClass.numCell}>
                <DeltaText delta={row.gain ?? null}>{formatCurrency(row.gain, row.currency)}</DeltaText>
              </td>
              <td class={tableClass.numCell}>
                <DeltaText delta={row.gainPct ?? null}>{formatPercent(row.gainPct, 2)}</DeltaText>
              </td>
              <td class={`${tableClass.numCell} holdings-secondary text-secondary`}>{formatWeight(row.weight)}</td>
              <td class={`${tableClass.numCell} holdings-actions-column`}>
                <button
                  type="button"
                  class="holdings-edit text-muted"
                  title="Edit"
                  aria-label={`Edit ${row.symbol}`}
                  onClick={() => setEditing(row.id)}
                >
                  ✎
                </button>
                <button
                  type="button"
                  class="holdings-remove text-muted"
                  title="Remove"
                  aria-label={`Remove ${row.symbol}`}
                  onClick={() => onRemove(row.id)}
                >
                  ✕
                </button>
              </td>
            </tr>
          ),
        )}
      </tbody>
    </DataTable>
  );
}
