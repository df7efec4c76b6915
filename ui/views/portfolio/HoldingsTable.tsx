import type { Holding } from '../../api/account-types';
import { DataTable, tableClass } from '../../kit/DataTable';
import { DeltaText } from '../../kit/DeltaText';
import { DASH, formatCurrency, formatNumber, formatPercent } from '../../kit/format';
import type { PortfolioRow } from './portfolio-rows';
import './HoldingsTable.css';

export interface HoldingsTableProps {
  rows: readonly PortfolioRow[];
  onPickSymbol: (symbol: string) => void;
  onRemove: (id: Holding['id']) => void;
}

/** A weight with one decimal and no sign: 12.3%. */
export function formatWeight(weight: number | undefined): string {
  if (weight === undefined) return DASH;
  return formatPercent(weight, 1).replace(/^\+/, '');
}

export function HoldingsTable({ rows, onPickSymbol, onRemove }: HoldingsTableProps) {
  return (
    <DataTable>
      <thead>
        <tr>
          <th class={tableClass.head}>Sym</th>
          <th class={tableClass.headRight}>Shares</th>
          <th class={tableClass.headRight}>Cost</th>
          <th class={tableClass.headRight}>Price</th>
          <th class={tableClass.headRight}>Market val</th>
          <th class={tableClass.headRight}>P/L</th>
          <th class={tableClass.headRight}>%</th>
          <th class={tableClass.headRight}>Wt</th>
          <th class={`${tableClass.headRight} holdings-remove-column`} />
        </tr>
      </thead>
      <tbody>
        {rows.map((row) => (
          <tr key={String(row.id)} class={tableClass.row}>
            <td class={tableClass.cell}>
              <button type="button" class="holdings-symbol num" onClick={() => onPickSymbol(row.symbol)}>
                {row.symbol}
              </button>
            </td>
            <td class={tableClass.numCell}>{formatNumber(row.shares, 4)}</td>
            <td class={`${tableClass.numCell} holdings-secondary`}>{formatCurrency(row.costBasis)}</td>
            <td class={tableClass.numCell}>{formatCurrency(row.price)}</td>
            <td class={`${tableClass.numCell} holdings-market-value`}>{formatCurrency(row.marketValue)}</td>
            <td class={tableClass.numCell}>
              <DeltaText delta={row.gain}>{formatCurrency(row.gain)}</DeltaText>
            </td>
            <td class={tableClass.numCell}>
              <DeltaText delta={row.gainPct}>{formatPercent(row.gainPct, 2)}</DeltaText>
            </td>
            <td class={`${tableClass.numCell} holdings-secondary`}>{formatWeight(row.weight)}</td>
            <td class={`${tableClass.numCell} holdings-remove-column`}>
              <button
                type="button"
                class="holdings-remove"
                title="Remove"
                aria-label={`Remove ${row.symbol}`}
                onClick={() => onRemove(row.id)}
              >
                ✕
              </button>
            </td>
          </tr>
        ))}
      </tbody>
    </DataTable>
  );
}
