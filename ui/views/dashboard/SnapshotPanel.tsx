import type { Quote } from '../../api/market-types';
import { Panel, PanelHeader } from '../../kit/Panel';
import type { GroupSymbol } from './dashboard-symbols';
import { SnapshotRow } from './SnapshotRow';
import './SnapshotPanel.css';

export interface SnapshotPanelProps {
  indices: readonly GroupSymbol[];
  crypto: readonly GroupSymbol[];
  quotes: ReadonlyMap<string, Quote>;
  onPick: (symbol: string) => void;
}

/** Two short lists under their own headers: the leading indices, then the crypto-currencies. */
export function SnapshotPanel({ indices, crypto, quotes, onPick }: SnapshotPanelProps) {
  const rows = (group: readonly GroupSymbol[]) => (
    <ul class="snapshot-list">
      {group.map(({ symbol, label }) => (
        <SnapshotRow key={symbol} symbol={symbol} label={label} quote={quotes.get(symbol)} onPick={onPick} />
      ))}
    </ul>
  );
  return (
    <Panel class="snapshot-panel">
      <PanelHeader label="Snapshot · indices" />
      {rows(indices)}
      <div class="snapshot-panel-second">
        <PanelHeader label="Snapshot · crypto" />
      </div>
      {rows(crypto)}
    </Panel>
  );
}
