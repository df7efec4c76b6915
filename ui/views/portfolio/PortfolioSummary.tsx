import { ChangePair } from '../../kit/ChangePair';
import { formatCurrency } from '../../kit/format';
import type { PortfolioTotals } from './portfolio-rows';
import { SummaryCard } from './SummaryCard';
import './PortfolioSummary.css';

export interface PortfolioSummaryProps {
  totals: PortfolioTotals;
  positions: number;
}

/** Market value, cost basis, unrealised P/L and position counts of the whole portfolio. */
export function PortfolioSummary({ totals, positions }: PortfolioSummaryProps) {
  return (
    <div class="portfolio-summary">
      <SummaryCard label="Market value" value={formatCurrency(totals.value)} />
      <SummaryCard label="Cost basis" value={formatCurrency(totals.cost)} colour="var(--fg-2)" />
      <SummaryCard label="Unrealized P/L" value={<ChangePair value={totals.gain} pct={totals.gainPct} />} />
      <SummaryCard
        label="Positions"
        value={
          <>
            {positions}
            <span class="portfolio-summary-counts">
              <span class="portfolio-summary-up">{totals.up}</span>
              <span class="portfolio-summary-slash">/</span>
              <span class="portfolio-summary-down">{totals.down}</span>
            </span>
          </>
        }
      />
    </div>
  );
}
