import { fetchServiceStatus } from '../../api/market';
import { loadWithHeadStart } from '../../kit/head-start';
import { useLoad } from '../../kit/useLoad';
import { loadMovers, loadNews, loadQuotes } from './dashboard-loads';
import { DashboardHeader } from './DashboardHeader';
import { quoteMap, recordsOnly } from './dashboard-data';
import { COMMODITIES, CRYPTO, CURRENCIES, DASHBOARD_SYMBOLS, INDICES, SECTORS, TREASURIES } from './dashboard-symbols';
import { IndexTile } from './IndexTile';
import { liveState } from './live-state';
import { MarketNewsPanel } from './MarketNewsPanel';
import { MoversTable } from './MoversTable';
import { QuoteGroupPanel } from './QuoteGroupPanel';
import { SectorHeatPanel } from './SectorHeatPanel';
import { SnapshotPanel } from './SnapshotPanel';
import './MarketsDashboard.css';

export interface MarketsDashboardProps {
  onPickSymbol: (symbol: string) => void;
  onOpenNewsArticle: (uuid: string) => void;
  onOpenNews: () => void;
}

// Fixed periods, counted from the creation of the view; the settings' refresh does not apply.
const QUOTE_REFRESH_MS = 30_000;
const MOVERS_REFRESH_MS = 120_000;

/** The home screen: world markets at a glance, the day's movers and the latest headlines. */
export function MarketsDashboard({ onPickSymbol, onOpenNewsArticle, onOpenNews }: MarketsDashboardProps) {
  // Each answer replaces what it feeds as a whole; an empty answer (also a failure) empties it.
  // The first batch takes over the one begun at start-up, if any; refreshes ask anew.
  const quoteLoad = useLoad(() => loadWithHeadStart(loadQuotes), [], { intervalMs: QUOTE_REFRESH_MS });
  const moversLoad = useLoad(loadMovers, [], { intervalMs: MOVERS_REFRESH_MS });
  const newsLoad = useLoad(loadNews, []);
  // Asked after each batch answers (never before the first), so the quotes never wait for it.
  const batch = quoteLoad.data;
  const statusLoad = useLoad(() => (batch ? fetchServiceStatus() : Promise.resolve(undefined)), [batch], {
    keepOnChange: true,
  });

  const quotes = quoteMap(batch?.quotes ?? []);
  const [gainers, losers, active] = moversLoad.data ?? [[], [], []];
  const headlines = recordsOnly(newsLoad.data);

  const quoteGroup = (label: string, group: typeof INDICES, decimals: number, suffix: string) => (
    <QuoteGroupPanel
      label={label}
      group={group}
      quotes={quotes}
      decimals={decimals}
      priceSuffix={suffix}
      onPick={onPickSymbol}
    />
  );

  return (
    <div class="markets-dashboard screen-stack">
      <DashboardHeader symbolCount={DASHBOARD_SYMBOLS.length} live={liveState(batch, statusLoad.data)} />
      <div class="markets-dashboard-indices tile-grid">
        {INDICES.map(({ symbol, label }) => (
          <IndexTile key={symbol} symbol={symbol} label={label} quote={quotes.get(symbol)} onPick={onPickSymbol} />
        ))}
      </div>
      <div class="markets-dashboard-pair">
        {quoteGroup('Treasuries', TREASURIES, 3, '%')}
        {quoteGroup('Currencies', CURRENCIES, 4, '')}
      </div>
      <div class="markets-dashboard-pair">
        {quoteGroup('Commodities', COMMODITIES, 4, '')}
        {quoteGroup('Crypto', CRYPTO, 4, '')}
      </div>
      <SectorHeatPanel sectors={SECTORS} quotes={quotes} onPick={onPickSymbol} />
      <div class="markets-dashboard-thirds">
        <MoversTable label="Top gainers" movers={recordsOnly(gainers)} onPick={onPickSymbol} />
        <MoversTable label="Top losers" movers={recordsOnly(losers)} onPick={onPickSymbol} />
        <MoversTable label="Most active" movers={recordsOnly(active)} onPick={onPickSymbol} />
      </div>
      <div class="markets-dashboard-thirds">
        <MarketNewsPanel headlines={headlines} onOpenArticle={onOpenNewsArticle} onOpenNews={onOpenNews} />
        <SnapshotPanel indices={INDICES.slice(0, 4)} crypto={CRYPTO} quotes={quotes} onPick={onPickSymbol} />
      </div>
    </div>
  );
}
