import type { Quote } from '../../api/market-types';
import { HeatGrid, type HeatCell } from '../../kit/HeatGrid';
import { Panel, PanelHeader } from '../../kit/Panel';
import type { GroupSymbol } from './dashboard-symbols';
import { PanelNote } from './PanelNote';

export interface SectorHeatPanelProps {
  sectors: readonly GroupSymbol[];
  quotes: ReadonlyMap<string, Quote>;
  onPick: (symbol: string) => void;
}

/** The sector funds' day change as a tinted grid. */
export function SectorHeatPanel({ sectors, quotes, onPick }: SectorHeatPanelProps) {
  const cells: HeatCell[] = sectors.map(({ symbol, label }) => ({
    label,
    symbol,
    value: quotes.get(symbol)?.regularMarketChangePercent ?? undefined,
    sub: <span class="num">{symbol}</span>,
  }));
  return (
    <Panel class="sector-heat-panel">
      <PanelHeader label="Sectors" actions={<PanelNote>SPDR · day %</PanelNote>} />
      <HeatGrid cells={cells} cols={4} onPick={onPick} />
    </Panel>
  );
}
