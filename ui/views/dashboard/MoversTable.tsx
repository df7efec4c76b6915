import type { Mover } from '../../api/market-types';
import { DataTable, tableClass } from '../../kit/DataTable';
import { DeltaText } from '../../kit/DeltaText';
import { formatCurrency, formatPercent } from '../../kit/format';
import { Panel, PanelHeader } from '../../kit/Panel';
import { PanelNote } from './PanelNote';
import './MoversTable.css';

export interface MoversTableProps {
  label: string;
  movers: readonly Mover[];
  onPick: (symbol: string) => void;
}

/** One movers list in the service's order; only the symbol opens the quote page. */
export function MoversTable({ label, movers, onPick }: MoversTableProps) {
  return (
    <Panel class="movers-table">
      <PanelHeader label={label} actions={<PanelNote>{movers.length}</PanelNote>} />
      <DataTable>
        <thead>
          <tr>
            <th class={tableClass.head}>Sym</th>
            <th class={tableClass.head}>Name</th>
            <th class={tableClass.headRight}>Last</th>
            <th class={tableClass.headRight}>%</th>
          </tr>
        </thead>
        <tbody>
          {movers.length === 0 ? (
            <tr>
              <td colSpan={4} class="movers-table-empty empty-note">
                Unavailable.
              </td>
            </tr>
          ) : (
            movers.map((mover, position) => (
              // The service may list a symbol twice, so the position keeps keys unique.
              <tr key={`${position}:${mover.symbol}`} class={tableClass.row}>
                <td class={tableClass.cell}>
                  <button
                    type="button"
                    class="movers-table-symbol symbol-link num"
                    onClick={() => onPick(mover.symbol)}
                  >
                    {mover.symbol}
                  </button>
                </td>
                <td class={`${tableClass.cell} movers-table-name-cell`}>
                  <span class="movers-table-name text-secondary">{mover.shortName ?? ''}</span>
                </td>
                {/* Movers are priced in dollars whatever currency they report. */}
                <td class={tableClass.numCell}>{formatCurrency(mover.regularMarketPrice, 'USD')}</td>
                <td class={tableClass.numCell}>
                  <DeltaText delta={mover.regularMarketChangePercent}>
                    {formatPercent(mover.regularMarketChangePercent, 2)}
                  </DeltaText>
                </td>
              </tr>
            ))
          )}
        </tbody>
      </DataTable>
    </Panel>
  );
}
