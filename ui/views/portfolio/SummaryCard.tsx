import type { ComponentChildren } from 'preact';
import { Panel, PanelHeader } from '../../kit/Panel';
import './SummaryCard.css';

export interface SummaryCardProps {
  label: string;
  value: ComponentChildren;
  /** Colour of the value text; the default text colour when absent. */
  colour?: string;
}

/** A panel headed by its label, holding one figure on one line. */
export function SummaryCard({ label, value, colour }: SummaryCardProps) {
  return (
    <Panel class="summary-card">
      <PanelHeader label={label} />
      <div class="summary-card-body">
        <div class="summary-card-value truncate num" style={colour ? { color: colour } : undefined}>
          {value}
        </div>
      </div>
    </Panel>
  );
}
