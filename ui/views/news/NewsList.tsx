import { fetchNews, MARKET_NEWS_QUERY } from '../../api/market';
import { useAuth } from '../../api/session';
import { PageHeader } from '../../kit/PageHeader';
import { Panel, PanelFooter, PanelHeader } from '../../kit/Panel';
import { useLoad } from '../../kit/useLoad';
import { HeadlineList } from './HeadlineList';
import { fetchWatchlistHeadlines, type WatchlistGroup } from './watchlist-headlines';

export interface NewsListProps {
  onOpenArticle: (uuid: string) => void;
}

const MARKET_LIMIT = 20;

const noGroups = async (): Promise<WatchlistGroup[]> => [];

/** The market headlines and, for a signed-in user, headlines of the first watchlist symbols. */
export function NewsList({ onOpenArticle }: NewsListProps) {
  const { user } = useAuth();
  const market = useLoad(() => fetchNews(MARKET_NEWS_QUERY, MARKET_LIMIT), []);
  // A change of user blanks the groups at once; nobody signed in requests nothing.
  const watchlist = useLoad(user ? fetchWatchlistHeadlines : noGroups, [user]);

  const headlines = market.data ?? [];
  const groups = watchlist.data ?? [];
  const groupRows = groups.flatMap(({ symbol, headlines: items }) =>
    items.map((item) => ({ item, tag: symbol.toUpperCase() })),
  );

  return (
    <div class="news-list screen-stack">
      <PageHeader title="News" subtitle="Yahoo Finance · headlines" />
      {groups.length > 0 && (
        <Panel class="news-watchlist">
          <PanelHeader label="From your watchlist" />
          <HeadlineList rows={groupRows} onOpenArticle={onOpenArticle} />
        </Panel>
      )}
      <Panel class="news-market">
        <PanelHeader
          label="Market news"
          actions={<span class="news-market-count side-note num">{headlines.length}</span>}
        />
        {headlines.length > 0 ? (
          <HeadlineList rows={headlines.map((item) => ({ item }))} onOpenArticle={onOpenArticle} />
        ) : (
          <p class="news-empty empty-note">No news available.</p>
        )}
        <PanelFooter>Source · Yahoo Finance</PanelFooter>
      </Panel>
    </div>
  );
}
