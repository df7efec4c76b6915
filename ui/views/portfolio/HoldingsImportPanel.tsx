import { formatDay, formatNumber } from '../../kit/format';
import { ImportPreview } from '../../kit/ImportPreview';
import { Panel, PanelHeader } from '../../kit/Panel';
import type { HoldingsImport } from './useHoldingsImport';

const COLUMNS = ['Symbol', 'Shares', 'Cost / share', 'Purchased', 'Notes'];

/** The preview of an import: the holdings it adds, the rows it refuses, and the choice. */
export function HoldingsImportPanel({ holdingsImport }: { holdingsImport: HoldingsImport }) {
  const { plan, busy, error, confirm, cancel } = holdingsImport;
  if (!plan) return null;
  const count = plan.rows.filter((row) => row.holding).length;
  const rows = plan.rows.map((row) => ({
    line: row.line,
    problem: row.problem,
    cells: row.holding
      ? [
          row.symbol,
          formatNumber(row.holding.shares, 4),
          formatNumber(row.holding.costBasis, 4),
          formatDay(row.holding.purchasedAt),
          row.holding.notes ?? '',
        ]
      : [row.symbol, '', '', '', ''],
  }));
  return (
    <Panel>
      <PanelHeader label="Import preview" />
      <ImportPreview
        columns={COLUMNS}
        rows={rows}
        problem={plan.problem}
        confirmLabel={busy ? 'Importing…' : `Import ${count} ${count === 1 ? 'holding' : 'holdings'}`}
        error={error}
        busy={busy}
        onConfirm={confirm}
        onCancel={cancel}
      />
    </Panel>
  );
}
