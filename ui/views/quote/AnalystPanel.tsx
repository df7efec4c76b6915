// The analysts' consensus, price targets and rating breakdown; a single line when no
// analyst covers the symbol.
import { DeltaText } from '../../kit/DeltaText';
import { formatCurrency, formatNumber, formatPercent } from '../../kit/format';
import { Panel, PanelHeader } from '../../kit/Panel';
import { StatList } from '../../kit/StatList';
import { BreakdownBar } from './BreakdownBar';
import { consensusLabel, type QuoteFigures } from './quote-figures';
import './AnalystPanel.css';

export interface AnalystPanelProps {
  figures: QuoteFigures;
}

const usd = (value: number | undefined) => formatCurrency(value, 'USD');

export function AnalystPanel({ figures: f }: AnalystPanelProps) {
  const covered = f.analystCount !== undefined && f.analystCount !== 0;
  if (!covered) {
    return (
      <Panel>
        <PanelHeader label="Analyst ratings" />
        <div class="analyst-panel-body panel-body">
          <p class="analyst-panel-empty text-muted">No analyst coverage.</p>
        </div>
      </Panel>
    );
  }
  const items = [
    { label: 'Consensus', value: <span>{consensusLabel(f.recommendationMean)}</span> },
    { label: 'Mean', value: <DeltaText>{formatNumber(f.recommendationMean)}</DeltaText> },
    { label: 'Target', value: <DeltaText>{usd(f.targetMean)}</DeltaText> },
    {
      label: 'Range',
      value: (
        <DeltaText class="analyst-panel-range">
          {usd(f.targetLow)} – {usd(f.targetHigh)}
        </DeltaText>
      ),
    },
    { label: 'Upside', value: <DeltaText delta={f.upside}>{formatPercent(f.upside, 1)}</DeltaText> },
  ];
  return (
    <Panel>
      <PanelHeader
        label="Analyst ratings"
        actions={<span class="analyst-panel-count side-note num">n={f.analystCount}</span>}
      />
      <div class="analyst-panel-body panel-body">
        <StatList items={items} cols={2} />
        {f.breakdown && (
          <div class="analyst-panel-breakdown">
            <div class="analyst-panel-breakdown-caption label">Breakdown</div>
            <BreakdownBar counts={f.breakdown} />
          </div>
        )}
      </div>
    </Panel>
  );
}
