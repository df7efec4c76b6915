import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { User } from '../../api/account-types';
import { loadLocalWatchlist } from '../../api/local-watchlist';
import type { NewsItem, Quote, QuoteSummary } from '../../api/market-types';
import { AuthContext, type AccountSession } from '../../api/session';
import { answerWith, requests, type FakeAnswer } from '../../testing/fake-http';
import { resetFakes } from '../../testing/reset';
import { charts, resetCharts } from '../../testing/fake-chart';
import { QuotePage } from './QuotePage';
import { answersArrive } from '../../testing/answers';

vi.mock('../../native/http', () => import('../../testing/fake-http'));
vi.mock('../../native/secrets', () => import('../../testing/fake-secrets'));
vi.mock('lightweight-charts', () => import('../../testing/fake-chart'));

const BASE = 'http://localhost:3000';
const NOW = Date.UTC(2025, 2, 1, 12) / 1000;

/** Requests wait here until the test answers them, by method and path, in any order. */
let waiting: Array<{ path: string; answer: (a: FakeAnswer) => void }> = [];

/** Answers the oldest request waiting for "METHOD /path" (GET when no method is named). */
function answer(request: string, body: unknown, status = 200) {
  const path = /^[A-Z]+ /.test(request) ? request : `GET ${request}`;
  const index = waiting.findIndex((w) => w.path === path);
  if (index < 0) throw new Error(`no request waits for ${path}; waiting: ${waiting.map((w) => w.path).join(', ')}`);
  waiting.splice(index, 1)[0].answer({ status, body });
}

const paths = () => requests.map((r) => `${r.method} ${r.url.slice(BASE.length)}`);

const ibmQuote: Quote = {
  symbol: 'IBM',
  shortName: 'International Business Machines',
  regularMarketPrice: 180,
  regularMarketChange: 2.5,
  regularMarketChangePercent: 1.4,
  currency: 'USD',
  exchange: 'NYQ',
  marketState: 'REGULAR',
  regularMarketDayLow: 178,
  regularMarketDayHigh: 182,
  fiftyTwoWeekLow: 120,
  fiftyTwoWeekHigh: 200,
  regularMarketVolume: 4_200_000,
  marketCap: 165e9,
};

const ibmSummary: QuoteSummary = {
  financialData: {
    targetMeanPrice: 200,
    targetLowPrice: { raw: 150 },
    targetHighPrice: 250,
    recommendationMean: 2.5,
    numberOfAnalystOpinions: 12,
    grossMargins: 0.55,
    operatingMargins: -0.04,
  },
  assetProfile: {
    sector: 'Technology',
    industry: 'IT Services',
    website: 'https://www.ibm.com',
    longBusinessSummary: 'Makes computers.',
  },
  summaryDetail: { dividendYield: 0.0044, payoutRatio: 0.153, fiveYearAvgDividendYield: 0.61, dividendRate: 6.68 },
  recommendationTrend: { trend: [{ strongBuy: 10, buy: 5, hold: 5, sell: 0, strongSell: { raw: 0 } }] },
};

const headline = (uuid: string, title: string): NewsItem => ({
  uuid,
  title,
  publisher: 'Wire',
  providerPublishTime: NOW - 600,
});

let session: AccountSession;
const openArticle = vi.fn();

function page(symbol: string, user: User | null = null) {
  return (
    <AuthContext.Provider value={{ ...session, user }}>
      <QuotePage symbol={symbol} onOpenNewsArticle={openArticle} />
    </AuthContext.Provider>
  );
}

/** Answers the four loads of a symbol (watchlist flag aside). */
function answerSymbol(
  symbol: string,
  quote: Quote | undefined,
  summary: QuoteSummary | undefined,
  news: NewsItem[] = [],
  range = '1mo',
) {
  answer(`/api/quote/${symbol}`, { quote });
  answer(`/api/quote/${symbol}/summary`, { summary });
  answer(`/api/news?q=${symbol}&limit=10`, { items: news });
  answer(`/api/quote/${symbol}/chart?range=${range}`, { points: [{ t: 1, c: quote?.regularMarketPrice ?? null }] });
}

const valueOf = (label: string) => screen.getByText(label, { selector: 'dt' }).nextElementSibling as HTMLElement;
const colourOf = (element: HTMLElement) =>
  (element.querySelector('.num') as HTMLElement | null)?.style.color ?? element.style.color;
const lastChartData = () => charts[0].series[0].setData.mock.lastCall?.[0];

beforeEach(() => {
  vi.useFakeTimers({ now: NOW * 1000 });
  resetFakes();
  resetCharts();
  openArticle.mockReset();
  waiting = [];
  answerWith(
    (request) =>
      new Promise((resolve) =>
        waiting.push({ path: `${request.method} ${request.url.slice(BASE.length)}`, answer: resolve }),
      ),
  );
  session = { user: null, loading: false, signIn: vi.fn(), register: vi.fn(), signOut: vi.fn() };
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('loading', () => {
  it('asks for quote, summary, ten headlines and the month chart at once, and shows dashes until all three answer', async () => {
    render(page('IBM'));
    await answersArrive();
    expect(paths().sort()).toEqual([
      'GET /api/news?q=IBM&limit=10',
      'GET /api/quote/IBM',
      'GET /api/quote/IBM/chart?range=1mo',
      'GET /api/quote/IBM/summary',
    ]);
    expect(screen.getByText('No analyst coverage.')).toBeTruthy();
    expect(screen.getByText('No news for this ticker.')).toBeTruthy();
    expect(valueOf('Market cap').textContent).toBe('—');
    expect(valueOf('Sector').textContent).toBe('—');

    answer('/api/quote/IBM/chart?range=1mo', { points: [{ t: 5, c: 180 }] });
    answer('/api/quote/IBM', { quote: ibmQuote });
    answer('/api/quote/IBM/summary', { summary: ibmSummary });
    await answersArrive();
    // The chart fills on its own; the rest waits for the headlines too.
    expect(lastChartData()).toEqual([{ time: 5, value: 180 }]);
    expect(valueOf('Market cap').textContent).toBe('—');

    answer('/api/news?q=IBM&limit=10', { items: [headline('a', 'First'), headline('b', 'Second')] });
    await answersArrive();
    expect(valueOf('Market cap').textContent).toBe('165B');
    expect(valueOf('Sector').textContent).toBe('Technology');
    expect(screen.getByText('n=12')).toBeTruthy();
    fireEvent.click(screen.getByText('Second'));
    expect(openArticle).toHaveBeenCalledWith('b');
  });

  it('keeps the previous symbol on screen until the new answers arrive and drops answers for a symbol left', async () => {
    const { rerender } = render(page('IBM'));
    await answersArrive();
    answerSymbol('IBM', ibmQuote, ibmSummary, [headline('a', 'IBM story')]);
    await answersArrive();

    rerender(page('MSFT'));
    await answersArrive();
    expect(screen.getByRole('heading', { name: 'MSFT' })).toBeTruthy();
    expect(screen.getByText('MSFT news')).toBeTruthy();
    expect(screen.getByText('IBM story')).toBeTruthy();
    expect(valueOf('Market cap').textContent).toBe('165B');

    rerender(page('NVDA'));
    await answersArrive();
    answerSymbol('MSFT', { symbol: 'MSFT', marketCap: 3e12 }, undefined, [headline('m', 'MSFT story')]);
    await answersArrive();
    expect(screen.getByText('IBM story')).toBeTruthy();
    expect(valueOf('Market cap').textContent).toBe('165B');
    expect(lastChartData()).toEqual([{ time: 1, value: 180 }]);

    // A failed read counts as an answer: the new symbol's empty data replaces the old.
    answer('/api/quote/NVDA', { error: 'down' }, 500);
    answer('/api/quote/NVDA/summary', { error: 'down' }, 500);
    answer('/api/news?q=NVDA&limit=10', { error: 'down' }, 500);
    answer('/api/quote/NVDA/chart?range=1mo', { error: 'down' }, 500);
    await answersArrive();
    expect(screen.queryByText('IBM story')).toBeNull();
    expect(screen.getByText('No news for this ticker.')).toBeTruthy();
    expect(valueOf('Market cap').textContent).toBe('—');
    expect(lastChartData()).toEqual([]);
    expect(charts).toHaveLength(1);
  });

  it('reloads only the chart for a new range, keeps that range for a new symbol, and ignores the same symbol', async () => {
    const { rerender } = render(page('IBM'));
    await answersArrive();
    answerSymbol('IBM', ibmQuote, ibmSummary, [headline('a', 'IBM story')]);
    await answersArrive();
    requests.length = 0;

    fireEvent.click(screen.getByRole('radio', { name: '5D' }));
    await answersArrive();
    expect(paths()).toEqual(['GET /api/quote/IBM/chart?range=5d']);
    expect(screen.getByRole('radio', { name: '5D' }).getAttribute('aria-checked')).toBe('true');
    expect(screen.getByRole('radio', { name: '1MO' }).getAttribute('aria-checked')).toBe('false');
    // Until the new range answers, the month's line stays.
    expect(lastChartData()).toEqual([{ time: 1, value: 180 }]);
    answer('/api/quote/IBM/chart?range=5d', { points: [{ t: 9, c: 181 }] });
    await answersArrive();
    expect(lastChartData()).toEqual([{ time: 9, value: 181 }]);
    expect(screen.getByText('IBM story')).toBeTruthy();
    expect(screen.getByRole('button', { name: '+ Watchlist' })).toBeTruthy();

    requests.length = 0;
    rerender(page('IBM'));
    await answersArrive();
    expect(paths()).toEqual([]);

    rerender(page('MSFT'));
    await answersArrive();
    expect(paths()).toContain('GET /api/quote/MSFT/chart?range=5d');
    expect(charts).toHaveLength(1);
  });
});

describe('what the page shows', () => {
  it('shows targets, consensus, upside and the rating breakdown', async () => {
    render(page('IBM'));
    await answersArrive();
    answerSymbol('IBM', ibmQuote, ibmSummary);
    await answersArrive();
    expect(valueOf('Consensus').textContent).toBe('Hold');
    expect(valueOf('Mean').textContent).toBe('2.5');
    expect(valueOf('Target').textContent).toBe('$200.00');
    expect(valueOf('Range').textContent).toBe('$150.00 – $250.00');
    expect(valueOf('Upside').textContent).toBe('+11.1%');
    expect(colourOf(valueOf('Upside'))).toBe('var(--gain)');
    const segments = [...document.querySelectorAll<HTMLElement>('.breakdown-segment')];
    expect(segments.map((s) => [s.style.width, s.title])).toEqual([
      ['50%', '10'],
      ['25%', '5'],
      ['25%', '5'],
    ]);
    expect(document.querySelector('.breakdown-counts')!.textContent).toBe('S.Buy 10Buy 5Hold 5Sell 0S.Sell 0');
  });

  it.each([
    ['no price', { ...ibmQuote, regularMarketPrice: undefined }, ibmSummary, 'n=12'],
    [
      'no analysts',
      ibmQuote,
      { ...ibmSummary, financialData: { ...ibmSummary.financialData, numberOfAnalystOpinions: 0 } },
      null,
    ],
  ])('with %s', async (_, quote, summary, countText) => {
    render(page('IBM'));
    await answersArrive();
    answerSymbol('IBM', quote, summary);
    await answersArrive();
    if (countText) {
      expect(screen.getByText(countText)).toBeTruthy();
      expect(valueOf('Upside').textContent).toBe('—');
      expect(colourOf(valueOf('Upside'))).toBe('');
    } else {
      expect(screen.queryByText(/^n=/)).toBeNull();
      expect(screen.getByText('No analyst coverage.')).toBeTruthy();
      expect(document.querySelector('.breakdown-bar')).toBeNull();
    }
  });

  it('writes fractions as percents and colours only the profitability ones', async () => {
    render(page('IBM'));
    await answersArrive();
    answerSymbol('IBM', ibmQuote, ibmSummary);
    await answersArrive();
    const shown = (label: string) => [valueOf(label).textContent, colourOf(valueOf(label))];
    expect(shown('Gross margin')).toEqual(['+55.0%', 'var(--gain)']);
    expect(shown('Op. margin')).toEqual(['-4.0%', 'var(--loss)']);
    expect(shown('ROA')).toEqual(['—', '']);
    expect(shown('Div yield')).toEqual(['+0.44%', '']);
    expect(shown('Payout ratio')).toEqual(['+15.3%', '']);
    expect(shown('5yr avg yield')).toEqual(['0.61%', '']);
  });

  it('writes the price and the range ends in the quote currency and everything else in dollars', async () => {
    render(page('SAP'));
    await answersArrive();
    const quote: Quote = { ...ibmQuote, symbol: 'SAP', currency: 'EUR', regularMarketOpen: 179 };
    answerSymbol('SAP', quote, ibmSummary);
    await answersArrive();
    expect(document.querySelector('.quote-panel-price')!.textContent).toBe('€180.00');
    expect([...document.querySelectorAll('.range-bar-value')].map((e) => e.textContent)).toEqual([
      '€178.00',
      '€182.00',
      '€120.00',
      '€200.00',
    ]);
    const cell = screen.getAllByText('Open').map((e) => e.nextElementSibling!.textContent);
    expect(cell).toEqual(['$179.00', '$179.00']);
    expect(valueOf('Div rate').textContent).toBe('$6.68');
    expect(valueOf('Target').textContent).toBe('$200.00');
  });

  it('links the website for the system browser, and only an http or https one', async () => {
    const { rerender } = render(page('IBM'));
    await answersArrive();
    answerSymbol('IBM', ibmQuote, ibmSummary);
    await answersArrive();
    const link = screen.getByRole('link', { name: 'Site ↗' });
    expect([link.getAttribute('href'), link.getAttribute('target'), link.getAttribute('rel')]).toEqual([
      'https://www.ibm.com/',
      '_blank',
      'noreferrer noopener',
    ]);

    rerender(page('EVIL'));
    await answersArrive();
    answerSymbol('EVIL', { symbol: 'EVIL' }, { assetProfile: { website: 'javascript:alert(1)' } });
    await answersArrive();
    expect(screen.queryByRole('link', { name: 'Site ↗' })).toBeNull();
  });
});

describe('the watchlist button', () => {
  it('signed out, adds to and removes from the local list without a request', async () => {
    render(page('IBM'));
    await answersArrive();
    const button = screen.getByRole('button', { name: '+ Watchlist' });
    fireEvent.click(button);
    await answersArrive();
    expect(loadLocalWatchlist()).toContain('IBM');
    expect(button.textContent).toBe('− Watchlist');
    fireEvent.click(button);
    await answersArrive();
    expect(loadLocalWatchlist()).not.toContain('IBM');
    expect(button.textContent).toBe('+ Watchlist');
    expect(paths().filter((p) => p.includes('watchlist'))).toEqual([]);
  });

  it('signed in, uses the server list, keeps the flag when the server refuses, and asks again on sign-out', async () => {
    const user = { email: 'a@example.com' };
    const { rerender } = render(page('IBM', user));
    await answersArrive();
    answer('/api/watchlist/items', { items: [{ symbol: 'ibm' }] });
    await answersArrive();
    const button = screen.getByRole('button', { name: '− Watchlist' });

    fireEvent.click(button);
    await answersArrive();
    answer('DELETE /api/watchlist/items?symbol=IBM', { error: 'nope' }, 500);
    await answersArrive();
    expect(button.textContent).toBe('− Watchlist');

    fireEvent.click(button);
    await answersArrive();
    answer('DELETE /api/watchlist/items?symbol=IBM', { ok: true });
    await answersArrive();
    expect(button.textContent).toBe('+ Watchlist');
    expect(paths().filter((p) => p.includes('watchlist'))).toEqual([
      'GET /api/watchlist/items',
      'DELETE /api/watchlist/items?symbol=IBM',
      'DELETE /api/watchlist/items?symbol=IBM',
    ]);

    // Signed out, the local list (which holds AAPL by default) decides.
    rerender(page('AAPL', null));
    await answersArrive();
    expect(button.textContent).toBe('− Watchlist');
  });

  it('drops a change that answers after the symbol changed', async () => {
    const user = { email: 'a@example.com' };
    const { rerender } = render(page('IBM', user));
    await answersArrive();
    answer('/api/watchlist/items', { items: [] });
    await answersArrive();
    fireEvent.click(screen.getByRole('button', { name: '+ Watchlist' }));
    await answersArrive();
    rerender(page('MSFT', user));
    await answersArrive();
    answer('/api/watchlist/items', { items: [] });
    await answersArrive();
    answer('POST /api/watchlist/items', { ok: true });
    await answersArrive();
    expect(screen.getByRole('button', { name: '+ Watchlist' })).toBeTruthy();
  });
});
