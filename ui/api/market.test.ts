import { beforeEach, describe, expect, it, vi } from 'vitest';
import { resetFakes } from '../testing/reset';
import { answerWith, failWith, requests } from '../testing/fake-http';
import {
  fetchArticle,
  fetchChart,
  fetchMovers,
  fetchNews,
  fetchQuote,
  fetchQuoteBatches,
  fetchQuotes,
  fetchServiceStatus,
  symbolKnown,
  fetchSummary,
  rawNumber,
  searchSymbols,
  summaryDateMs,
} from './market';
import { storeToken } from './token-store';

vi.mock('../native/http', () => import('../testing/fake-http'));
vi.mock('../native/secrets', () => import('../testing/fake-secrets'));

const BASE = 'http://localhost:3000';
const paths = () => requests.map((r) => r.url.slice(BASE.length));

beforeEach(resetFakes);

describe('request paths', () => {
  it('encodes symbols in paths and in the batch list, keeping the commas plain', async () => {
    await fetchQuote('^GSPC');
    await fetchQuotes(['^GSPC', 'CL=F', 'BRK B', 'AAPL', 'AAPL']);
    await fetchChart('CL=F', '1mo');
    await fetchSummary('^TNX');
    await fetchArticle('a b/c');
    expect(paths()).toEqual([
      '/api/quote/%5EGSPC',
      '/api/quote/batch?symbols=%5EGSPC,CL%3DF,BRK%20B,AAPL,AAPL',
      '/api/quote/CL%3DF/chart?range=1mo',
      '/api/quote/%5ETNX/summary',
      '/api/news/article/a%20b%2Fc',
    ]);
  });

  it('sends search text as typed, and the defaults of movers and news', async () => {
    await searchSymbols(' nvda ');
    await fetchMovers();
    await fetchMovers('most_actives', 10);
    await fetchNews();
    await fetchNews('AAPL', 4);
    expect(paths()).toEqual([
      '/api/search?q=%20nvda%20',
      '/api/movers?type=day_gainers&count=10',
      '/api/movers?type=most_actives&count=10',
      '/api/news?q=stock%20market&limit=20',
      '/api/news?q=AAPL&limit=4',
    ]);
  });

  it('makes no request for an empty batch or a blank search', async () => {
    expect(await fetchQuotes([])).toEqual([]);
    expect(await searchSymbols('   ')).toEqual([]);
    expect(await searchSymbols('')).toEqual([]);
    expect(requests).toHaveLength(0);
  });

  it('sends no authorization even when a token is stored', async () => {
    storeToken('secret');
    await fetchQuote('AAPL');
    expect(requests[0].headers).toEqual({});
  });
});

describe('answers', () => {
  it('yields the expected member of a good answer', async () => {
    answerWith(({ url }) => ({
      status: 200,
      body: url.includes('batch') ? { quotes: [{ symbol: 'A' }] } : { quote: { symbol: 'A', regularMarketPrice: 1 } },
    }));
    expect(await fetchQuote('A')).toEqual({ symbol: 'A', regularMarketPrice: 1 });
    expect(await fetchQuotes(['A'])).toEqual([{ symbol: 'A' }]);
    answerWith({ status: 200, body: { item: { uuid: 'u' }, article: { ok: false, reason: 'fetch' } } });
    expect(await fetchArticle('u')).toEqual({ item: { uuid: 'u' }, article: { ok: false, reason: 'fetch' } });
  });

  it.each([
    ['the member is missing', { status: 200, body: { other: 1 } }],
    [
      'the member is null',
      { status: 200, body: { quote: null, quotes: null, points: null, summary: null, results: null, items: null } },
    ],
    ['the answer is not an object', { status: 200, body: [1, 2] }],
    ['the status is an error', { status: 500, statusText: 'Internal Server Error', body: { error: 'x' } }],
    ['the answer is not JSON', { status: 200, body: 'garbage' }],
    ['the answer is a 204', { status: 204 }],
  ])('yields the empty results when %s', async (_, answer) => {
    answerWith(answer);
    expect(await fetchQuote('A')).toBeUndefined();
    expect(await fetchSummary('A')).toBeUndefined();
    expect(await fetchQuotes(['A'])).toEqual([]);
    expect(await fetchChart('A', '1d')).toEqual([]);
    expect(await searchSymbols('a')).toEqual([]);
    expect(await fetchMovers()).toEqual([]);
    expect(await fetchNews()).toEqual([]);
  });

  it('yields the empty results on a transport failure, fetchArticle included', async () => {
    failWith('connection refused');
    expect(await fetchQuote('A')).toBeUndefined();
    expect(await fetchNews()).toEqual([]);
    expect(await fetchArticle('u')).toBeUndefined();
    answerWith({ status: 404, statusText: 'Not Found', body: { error: 'unknown article' } });
    expect(await fetchArticle('u')).toBeUndefined();
  });
});

describe('quotes for the portfolio', () => {
  it('splits long lists into batches the service takes, each answered or not on its own', async () => {
    const symbols = Array.from({ length: 450 }, (_, i) => `S${i}`);
    answerWith((request) =>
      request.url.includes('S200,')
        ? { status: 500 }
        : {
            status: 200,
            body: { quotes: [{ symbol: new URL(request.url).searchParams.get('symbols')!.split(',')[0] }] },
          },
    );
    const batches = await fetchQuoteBatches(symbols);
    expect(batches.map((b) => [b.symbols.length, b.quotes?.map((q) => q.symbol)])).toEqual([
      [200, ['S0']],
      [200, undefined],
      [50, ['S400']],
    ]);
    expect(requests).toHaveLength(3);
  });

  it.each([
    [{ status: 200, body: { quote: { symbol: 'A' } } }, true],
    [{ status: 404, statusText: 'Not Found', body: { error: 'Unknown symbol: A' } }, false],
    [{ status: 503 }, undefined],
  ])('tells from the answer %j whether the service knows a symbol: %s', async (answer, known) => {
    answerWith(answer);
    expect(await symbolKnown('A')).toBe(known);
  });

  it('cannot tell when the service is out of reach', async () => {
    failWith('connection refused');
    expect(await symbolKnown('A')).toBeUndefined();
  });
});

describe('summary numbers', () => {
  it.each([
    [12.5, 12.5],
    [{ raw: 3, fmt: '3.00' }, 3],
    [{ raw: '3' }, undefined],
    [{ fmt: '3.00' }, undefined],
    ['3', undefined],
    [null, undefined],
    [undefined, undefined],
  ])('rawNumber(%j) is %j', (value, expected) => {
    expect(rawNumber(value as never)).toBe(expected);
  });

  it('reads a date given in seconds or in milliseconds as the same moment', () => {
    const seconds = summaryDateMs({ raw: 1_700_000_000 });
    expect(seconds).toBe(1_700_000_000_000);
    expect(summaryDateMs(1_700_000_000_000)).toBe(seconds);
    expect(new Date(seconds!).toISOString().slice(0, 7)).toBe('2023-11');
  });
});

describe('service status', () => {
  it('asks for /api/status and yields the answer', async () => {
    const status = { market: 'live', state: 'backing-off', reason: 'the provider asked to slow down' };
    answerWith({ status: 200, body: status });
    expect(await fetchServiceStatus()).toEqual(status);
    expect(paths()).toEqual(['/api/status']);
  });

  it.each([
    ['an error status', { status: 500, statusText: 'Internal Server Error', body: { error: 'x' } }],
    ['an answer without its members', { status: 200, body: { market: 'live' } }],
    ['an answer that is no object', { status: 200, body: ['ok'] }],
    ['an answer that is not JSON', { status: 200, body: 'garbage' }],
  ])('yields nothing for %s', async (_, answer) => {
    answerWith(answer);
    expect(await fetchServiceStatus()).toBeUndefined();
  });

  it('yields nothing on a transport failure', async () => {
    failWith('connection refused');
    expect(await fetchServiceStatus()).toBeUndefined();
  });
});
