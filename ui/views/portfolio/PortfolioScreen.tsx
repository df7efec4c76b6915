import { useAuth } from '../../api/session';
import { CsvFileButton } from '../../kit/CsvFileButton';
import { ExportNotice } from '../../kit/ExportNotice';
import { PageHeader } from '../../kit/PageHeader';
import { Panel, PanelActionButton, PanelHeader } from '../../kit/Panel';
import { exportFileName } from '../../native/exports';
import { useExport } from '../../kit/useExport';
import { AddHoldingForm } from './AddHoldingForm';
import { holdingsCsv } from './holdings-csv';
import { HoldingsImportPanel } from './HoldingsImportPanel';
import { HoldingsTable } from './HoldingsTable';
import { PortfolioSignInPrompt } from './PortfolioSignInPrompt';
import { PortfolioSummary } from './PortfolioSummary';
import { derivePortfolio } from './portfolio-rows';
import { useHoldingsImport } from './useHoldingsImport';
import { usePortfolio } from './usePortfolio';

export interface PortfolioScreenProps {
  onPickSymbol: (symbol: string) => void;
  onSignIn: () => void;
}

/** The signed-in user's holdings valued at current prices; a sign-in prompt without an account. */
export function PortfolioScreen({ onPickSymbol, onSignIn }: PortfolioScreenProps) {
  const { user } = useAuth();
  const portfolio = usePortfolio(user);
  const exported = useExport();
  const holdingsImport = useHoldingsImport(portfolio.reload);
  if (!user) return <PortfolioSignInPrompt onSignIn={onSignIn} />;

  const { rows, totals } = derivePortfolio(portfolio.holdings, portfolio.prices);
  const exportCsv = () => exported.save(exportFileName('holdings'), holdingsCsv(rows));
  return (
    <div class="portfolio-screen table-screen">
      <PageHeader title="Portfolio" subtitle="Cost vs market value" />
      <PortfolioSummary totals={totals} positions={rows.length} />
      <Panel>
        <PanelHeader
          label="Holdings"
          actions={
            <>
              <CsvFileButton label="Import CSV" onText={holdingsImport.open} />
              <PanelActionButton onClick={exportCsv}>Export CSV</PanelActionButton>
              <span class="portfolio-row-count side-note num">{rows.length}</span>
            </>
          }
        />
        {portfolio.error !== undefined ? (
          <p class="portfolio-message portfolio-error panel-message text-loss">{portfolio.error}</p>
        ) : portfolio.busy ? (
          <p class="portfolio-message portfolio-loading panel-message text-muted">Loading…</p>
        ) : rows.length === 0 ? (
          <p class="portfolio-message portfolio-empty panel-message text-secondary">No holdings yet.</p>
        ) : (
          <HoldingsTable
            rows={rows}
            onPickSymbol={onPickSymbol}
            onRemove={portfolio.remove}
            onEdited={portfolio.reload}
          />
        )}
      </Panel>
      <ExportNotice state={exported.state} />
      <HoldingsImportPanel holdingsImport={holdingsImport} />
      <Panel>
        <PanelHeader label="Add holding" />
        <AddHoldingForm onAdded={portfolio.reload} />
      </Panel>
    </div>
  );
}
