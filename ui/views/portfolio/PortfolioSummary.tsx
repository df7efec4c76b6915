import { ChangePair } from '../../kit/ChangePair';
import { formatCurrency } from '../../kit/format';
import type { PortfolioTotals } from './portfolio-rows';
import { SummaryCard } from './SummaryCard';
import './PortfolioSummary.css';

export interface PortfolioSummaryProps {
  totals: PortfolioTotals;
  positions: number;
}

/** The caption under the cards: how many holdings the totals leave out for want of a price. */
export function unvaluedNote(count: number): string | undefined {
  if (count === 0) return undefined;
  return count === 1
    ? '1 holding has no price and is left out of the totals.'
    : `${count} holdings have no price and are left out of the totals.`;
}

/** Market value, cost basis, unrealised P/L and position counts, in the base currency. */
export function PortfolioSummary({ totals, positions }: PortfolioSummaryProps) {
  const note = unvaluedNote(totals.unvalued);
  return (
    <>
      <div class="portfolio-summary">
        <SummaryCard label="Market value" value={formatCurrency(totals.value, totals.currency)} />
        <SummaryCard label="Cost basis" value={formatCurrency(totals.cost, totals.currency)} colour="var(--fg-2)" />
        <SummaryCard label="Unrealized P/L" value={<ChangePair value={totals.gain} pct={totals.gainPct} />} />
        <SummaryCard
          label="Positions"
          value={
            <>
              {positions}
              <span class="portfolio-summary-counts">
                <span class="portfolio-summary-up text-gain">{totals.up}</span>
                <span class="portfolio-summary-slash text-muted">/</span>
                <span class="portfolio-summary-down text-loss">{totals.down}</span>
              </span>
            </>
          }
        />
      </div>
      {note && <p class="portfolio-summary-note label">{note}</p>}
    </>
  );
}
