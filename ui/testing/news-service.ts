// Test helper: a service behind the fake HTTP seam that answers the news, article and
// watchlist routes from tables a test sets, and can hold answers back.
import type { ArticleResponse, NewsItem } from '../api/market-types';
import { answerWith, type FakeAnswer, type RecordedRequest } from './fake-http';

type Listed = NewsItem[] | 'fail';

export interface NewsTables {
  /** Headlines by query text ("stock market" or a symbol). */
  news?: Record<string, Listed>;
  watchlist?: string[] | 'fail';
  articles?: Record<string, ArticleResponse>;
  /** Requests whose path matches wait until release() is called. */
  hold?: RegExp;
}

export function headline(uuid: string, extra: Partial<NewsItem> = {}): NewsItem {
  return {
    uuid,
    title: `Title ${uuid}`,
    publisher: 'Wire',
    link: `https://news.test/${uuid}`,
    providerPublishTime: Math.floor(Date.now() / 1000) - 7200,
    ...extra,
  };
}

export function headlines(prefix: string, count: number): NewsItem[] {
  return Array.from({ length: count }, (_, i) => headline(`${prefix}${i + 1}`));
}

const failure: FakeAnswer = { status: 500, statusText: 'Internal Server Error', body: { error: 'down' } };

function answer(tables: NewsTables, request: RecordedRequest): FakeAnswer {
  const url = new URL(request.url);
  if (url.pathname === '/api/news') {
    const list = tables.news?.[url.searchParams.get('q') ?? ''] ?? [];
    const limit = Number(url.searchParams.get('limit'));
    return list === 'fail' ? failure : { status: 200, body: { items: list.slice(0, limit) } };
  }
  const article = url.pathname.match(/^\/api\/news\/article\/(.+)$/);
  if (article) {
    const found = tables.articles?.[decodeURIComponent(article[1])];
    return found
      ? { status: 200, body: found }
      : { status: 404, statusText: 'Not Found', body: { error: 'Article not found' } };
  }
  if (url.pathname === '/api/watchlist/items') {
    const list = tables.watchlist ?? [];
    return list === 'fail'
      ? { status: 401, body: { error: 'bad token' } }
      : { status: 200, body: { items: list.map((symbol) => ({ symbol })) } };
  }
  if (url.pathname === '/api/auth/token') {
    return { status: 200, body: { token: 'tok', user: { email: 'ann@x.test' } } };
  }
  return { status: 404, body: { error: 'no route' } };
}

/** Serves the tables; the returned release() lets held requests answer. */
export function serveNews(tables: NewsTables): { release: () => void } {
  let release!: () => void;
  const gate = new Promise<void>((resolve) => (release = resolve));
  answerWith(async (request) => {
    if (tables.hold?.test(new URL(request.url).pathname)) await gate;
    return answer(tables, request);
  });
  return { release };
}

/** Query text and limit of each news request, in order. */
export function newsQueries(requests: RecordedRequest[]): Array<[string | null, string | null]> {
  return requests
    .map((r) => new URL(r.url))
    .filter((url) => url.pathname === '/api/news')
    .map((url) => [url.searchParams.get('q'), url.searchParams.get('limit')]);
}
