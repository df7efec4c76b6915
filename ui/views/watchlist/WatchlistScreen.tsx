import { useAuth } from '../../api/session';
import { addSymbolToList } from '../../api/watchlists';
import { fetchQuotes } from '../../api/market';
import { fetchSparks, type Spark } from '../../api/spark';
import { CsvFileButton } from '../../kit/CsvFileButton';
import { ExportNotice } from '../../kit/ExportNotice';
import { PageHeader } from '../../kit/PageHeader';
import { Panel, PanelActionButton, PanelHeader } from '../../kit/Panel';
import { exportFileName } from '../../native/exports';
import { useExport } from '../../kit/useExport';
import { useLoad } from '../../kit/useLoad';
import { quoteIndex, upDownCounts } from './watchlist-quotes';
import { useWatchlistImport } from './useWatchlistImport';
import { useWatchlistSort, watchlistKey } from './useWatchlistSort';
import { CopyOfferBar } from './CopyOfferBar';
import { NewListButton } from './NewListButton';
import { useCopyOffer } from './useCopyOffer';
import { listKey, useWatchlistLists } from './useWatchlistLists';
import { symbolsSource, useWatchlistSymbols } from './useWatchlistSymbols';
import { TAB_PANEL_ID, tabId, WatchlistTabs } from './WatchlistTabs';
import { watchlistCsv } from './watchlist-csv';
import { WatchlistImportPanel } from './WatchlistImportPanel';
import { WatchlistSubtitle } from './WatchlistSubtitle';
import { WatchlistTable } from './WatchlistTable';

export interface WatchlistScreenProps {
  onPick: (symbol: string) => void;
}

const QUOTE_REFRESH_MS = 15_000;
const NO_SPARKS: ReadonlyMap<string, Spark> = new Map();

/**
 * The user's watchlists with a live quote per symbol: the account's lists when signed in,
 * this machine's otherwise; one list at a time, chosen in a tab row once there are several.
 */
export function WatchlistScreen({ onPick }: WatchlistScreenProps) {
  const { user } = useAuth();
  const lists = useWatchlistLists(user);
  const shownList = lists.shown;
  const { list, loading, pendingLocal, error, remove, reload } = useWatchlistSymbols(user, shownList);
  const exported = useExport();
  const signedIn = user !== null;
  const watchlistImport = useWatchlistImport(
    list.symbols,
    (symbol) => addSymbolToList(shownList, symbol, signedIn),
    reload,
  );
  // The account's default list, once shown as loaded, tells what this machine could add to it.
  const defaultShown = shownList.isDefault && !loading && error === undefined;
  const accountDefault = defaultShown && list.source === symbolsSource(user, shownList) ? list.symbols : undefined;
  const copyOffer = useCopyOffer(user, accountDefault, reload);
  const withTabs = lists.lists.length > 1;
  const hasSymbols = list.symbols.length > 0;
  // One batch for the whole list, restarted for every list that is set; none for an empty one.
  const quoteLoad = useLoad(() => fetchQuotes(list.symbols), [list], {
    intervalMs: hasSymbols ? QUOTE_REFRESH_MS : undefined,
    keepOnChange: true,
  });
  const quotes = hasSymbols ? (quoteLoad.data ?? []) : [];
  // The day's lines come in one batch beside the quotes and refresh with them.
  const sparkLoad = useLoad(() => fetchSparks(list.symbols), [list], {
    intervalMs: hasSymbols ? QUOTE_REFRESH_MS : undefined,
    keepOnChange: true,
  });
  const sparks = (hasSymbols && sparkLoad.data) || NO_SPARKS;
  const { up, down } = upDownCounts(quotes);
  const [sort, sortBy] = useWatchlistSort(watchlistKey(user?.email, listKey(shownList)));

  return (
    <div class="watchlist-screen table-screen">
      <PageHeader
        title="Watchlist"
        subtitle={<WatchlistSubtitle count={list.symbols.length} up={up} down={down} email={user?.email} />}
        right={lists.canCreate ? <NewListButton onCreate={lists.create} /> : undefined}
      />
      {copyOffer && <CopyOfferBar offer={copyOffer} />}
      {withTabs && (
        <WatchlistTabs
          lists={lists.lists}
          shown={shownList}
          onShow={lists.show}
          onRename={lists.rename}
          onDelete={lists.remove}
        />
      )}
      <Panel {...(withTabs ? { id: TAB_PANEL_ID, role: 'tabpanel', 'aria-labelledby': tabId(shownList) } : {})}>
        <PanelHeader
          label={shownList.isDefault ? 'My watchlist' : shownList.name}
          actions={
            <>
              <CsvFileButton label="Import CSV" onText={watchlistImport.open} />
              <PanelActionButton onClick={() => exported.save(exportFileName('watchlist'), watchlistCsv(list.symbols))}>
                Export CSV
              </PanelActionButton>
            </>
          }
        />
        {error !== undefined ? (
          <p class="watchlist-message watchlist-error panel-message text-loss">{error}</p>
        ) : loading ? (
          <p class="watchlist-message watchlist-loading panel-message text-muted">Loading…</p>
        ) : pendingLocal ? null : !hasSymbols ? (
          <p class="watchlist-message watchlist-empty panel-message text-secondary">
            Empty. Use the search bar above to find a ticker and tap <span class="num">+ Watchlist</span> on its quote
            page.
          </p>
        ) : (
          <WatchlistTable
            symbols={list.symbols}
            quotes={quoteIndex(quotes)}
            sparks={sparks}
            sort={sort}
            onSort={sortBy}
            onPick={onPick}
            onRemove={remove}
          />
        )}
      </Panel>
      <ExportNotice state={exported.state} />
      <WatchlistImportPanel watchlistImport={watchlistImport} />
    </div>
  );
}
