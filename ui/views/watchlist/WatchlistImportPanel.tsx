import { ImportPreview } from '../../kit/ImportPreview';
import { Panel, PanelHeader } from '../../kit/Panel';
import type { WatchlistImport } from './useWatchlistImport';

/** The preview of a watchlist import: the symbols it adds, the rows it refuses, and the choice. */
export function WatchlistImportPanel({ watchlistImport }: { watchlistImport: WatchlistImport }) {
  const { plan, busy, error, confirm, cancel } = watchlistImport;
  if (!plan) return null;
  const count = plan.rows.filter((row) => row.problem === undefined).length;
  return (
    <Panel>
      <PanelHeader label="Import preview" />
      <ImportPreview
        columns={['Symbol']}
        rows={plan.rows.map((row) => ({ line: row.line, problem: row.problem, cells: [row.symbol] }))}
        problem={plan.problem}
        confirmLabel={busy ? 'Importing…' : `Import ${count} ${count === 1 ? 'symbol' : 'symbols'}`}
        error={error}
        busy={busy}
        onConfirm={confirm}
        onCancel={cancel}
      />
    </Panel>
  );
}
