// What the dashboard loads, and the head start its first quote batch gets when it is the
// screen the app opens on: the request leaves while the first frame is drawn instead of after
// it. Only the quotes: the movers and headlines asked as early were answered in the same turns
// and held the quotes back.
import { fetchMovers, fetchNews, fetchQuotes, MARKET_NEWS_QUERY } from '../../api/market';
import { startAhead } from '../../kit/head-start';
import { DASHBOARD_SYMBOLS } from './dashboard-symbols';
import type { QuoteBatch } from './live-state';

const MOVERS_COUNT = 10;
const NEWS_LIMIT = 12;

export const loadQuotes = async (): Promise<QuoteBatch> => {
  const quotes = await fetchQuotes(DASHBOARD_SYMBOLS);
  return { quotes, answeredAtMs: Date.now() };
};
/** The three lists arrive together, so one refresh never shows lists of different ages. */
export const loadMovers = () =>
  Promise.all([
    fetchMovers('day_gainers', MOVERS_COUNT),
    fetchMovers('day_losers', MOVERS_COUNT),
    fetchMovers('most_actives', MOVERS_COUNT),
  ]);
export const loadNews = () => fetchNews(MARKET_NEWS_QUERY, NEWS_LIMIT);

/** Begins the dashboard's first quote batch; its first mount takes it over (loadWithHeadStart). */
export function startDashboardQuotes(): void {
  startAhead(loadQuotes);
}
