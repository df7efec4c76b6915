import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Mover, NewsItem, Quote, ServiceStatus } from '../../api/market-types';
import { saveSettings } from '../../api/settings';
import { answerWith, requests, type FakeAnswer, type RecordedRequest } from '../../testing/fake-http';
import { resetFakes } from '../../testing/reset';
import { startDashboardQuotes } from './dashboard-loads';
import { MarketsDashboard } from './MarketsDashboard';
import { answersArrive } from '../../testing/answers';

vi.mock('../../native/http', () => import('../../testing/fake-http'));

const BATCH =
  '/api/quote/batch?symbols=' +
  '%5EGSPC,%5EIXIC,%5EDJI,%5ERUT,%5EVIX,%5EFTSE,%5EN225,%5EHSI,' +
  'CL%3DF,BZ%3DF,NG%3DF,GC%3DF,SI%3DF,HG%3DF,' +
  'DX-Y.NYB,EURUSD%3DX,USDJPY%3DX,GBPUSD%3DX,USDCAD%3DX,AUDUSD%3DX,' +
  '%5EIRX,%5EFVX,%5ETNX,%5ETYX,' +
  'BTC-USD,ETH-USD,SOL-USD,DOGE-USD,' +
  'XLK,XLF,XLV,XLE,XLI,XLY,XLP,XLU,XLB,XLRE,XLC';
const GAINERS = '/api/movers?type=day_gainers&count=10';
const LOSERS = '/api/movers?type=day_losers&count=10';
const ACTIVE = '/api/movers?type=most_actives&count=10';
const NEWS = '/api/news?q=stock%20market&limit=12';
const STATUS = '/api/status';

const pathOf = (request: RecordedRequest) => {
  const url = new URL(request.url);
  return url.pathname + url.search;
};
const paths = () => requests.map(pathOf);
const count = (path: string) => paths().filter((p) => p === path).length;

interface Answers {
  quotes?: Quote[];
  gainers?: Mover[];
  losers?: Mover[];
  active?: Mover[];
  news?: NewsItem[];
  status?: ServiceStatus;
}

/** Answers each dashboard request from the given lists; a list left out answers 500. */
function serve(answers: Answers) {
  answerWith((request): FakeAnswer => {
    const failed: FakeAnswer = { status: 500, statusText: 'Internal Server Error', body: { error: 'down' } };
    const list = (value: unknown[] | undefined, member: string) =>
      value ? { status: 200, body: { [member]: value } } : failed;
    switch (pathOf(request)) {
      case BATCH:
        return list(answers.quotes, 'quotes');
      case GAINERS:
        return list(answers.gainers, 'items');
      case LOSERS:
        return list(answers.losers, 'items');
      case ACTIVE:
        return list(answers.active, 'items');
      case NEWS:
        return list(answers.news, 'items');
      case STATUS:
        return answers.status ? { status: 200, body: answers.status } : failed;
      default:
        return { status: 404, body: { error: 'not found' } };
    }
  });
}

const quote = (symbol: string, fields: Partial<Quote> = {}): Quote => ({ symbol, ...fields });
const mover = (symbol: string, fields: Partial<Mover> = {}): Mover => ({
  symbol,
  shortName: `${symbol} Corp`,
  regularMarketPrice: 10,
  regularMarketChangePercent: 1,
  ...fields,
});
const headline = (n: number): NewsItem => ({
  uuid: `u-${n}`,
  title: `Headline ${n}`,
  providerPublishTime: NOW_S - 600,
});

const NOW = new Date(2025, 11, 19, 12, 0, 0).getTime();
const NOW_S = NOW / 1000;

let onPickSymbol: ReturnType<typeof vi.fn>;
let onOpenNewsArticle: ReturnType<typeof vi.fn>;
let onOpenNews: ReturnType<typeof vi.fn>;

function show() {
  return render(
    <MarketsDashboard onPickSymbol={onPickSymbol} onOpenNewsArticle={onOpenNewsArticle} onOpenNews={onOpenNews} />,
  );
}

const wait = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });

beforeEach(() => {
  resetFakes();
  vi.useFakeTimers({ now: NOW });
  onPickSymbol = vi.fn();
  onOpenNewsArticle = vi.fn();
  onOpenNews = vi.fn();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

/** The panel (section) whose header reads label. */
const panel = (label: string) => screen.getByText(label, { selector: '.panel-header-label' }).closest('section')!;
const headerCount = (label: string) => within(panel(label)).getByText(/^\d+$/, { selector: '.panel-note' }).textContent;
const indexTile = (label: string) =>
  [...document.querySelectorAll<HTMLElement>('.index-tile')].find(
    (t) => t.querySelector('.index-tile-label')?.textContent === label,
  )!;
const groupCell = (panelLabel: string, label: string) =>
  [...panel(panelLabel).querySelectorAll<HTMLElement>('.quote-group-cell')].find(
    (c) => c.querySelector('.quote-group-label')?.textContent === label,
  )!;
const snapshotRow = (label: string) =>
  [...document.querySelectorAll<HTMLElement>('.snapshot-row-button')].find(
    (r) => r.querySelector('.snapshot-row-label')?.textContent === label,
  )!;
const sectorCell = (label: string) =>
  [...document.querySelectorAll<HTMLElement>('.heat-cell')].find(
    (c) => c.querySelector('.heat-cell-label')?.textContent === label,
  )!;
const colour = (element: Element | null) => (element as HTMLElement).style.color;

describe('loading', () => {
  it('asks for the 39 quotes in one batch, the three movers lists and 12 headlines, all at once', async () => {
    serve({});
    show();
    await answersArrive();
    expect(paths().slice(0, 5)).toEqual([BATCH, GAINERS, LOSERS, ACTIVE, NEWS]);
    // The service's status follows the batch's answer: it says whether those quotes are live.
    expect(paths().slice(5)).toEqual([STATUS]);
  });

  it('refreshes quotes every 30 s and movers every 2 min from creation, whatever the settings say, and news never', async () => {
    saveSettings({ refreshSeconds: 5 });
    serve({});
    show();
    await answersArrive();
    await wait(29_999);
    expect([count(BATCH), count(GAINERS), count(NEWS)]).toEqual([1, 1, 1]);
    await wait(1);
    expect([count(BATCH), count(GAINERS), count(NEWS)]).toEqual([2, 1, 1]);
    await wait(90_000);
    expect([count(BATCH), count(GAINERS), count(LOSERS), count(ACTIVE), count(NEWS)]).toEqual([5, 2, 2, 2, 1]);
    await wait(120_000);
    expect([count(BATCH), count(GAINERS), count(NEWS)]).toEqual([9, 3, 1]);
  });

  it('starts a refresh on time while the previous batch is still unanswered', async () => {
    answerWith(() => new Promise<FakeAnswer>(() => {}));
    show();
    await wait(60_000);
    expect(count(BATCH)).toBe(3);
  });
});

describe('header', () => {
  it('shows the title, the local date in en-US, the source, the live marker and the symbol count', async () => {
    serve({});
    show();
    expect(screen.getByText('Markets')).toBeTruthy();
    expect(document.querySelector('.page-header-subtitle')!.textContent).toBe(
      'Fri, Dec 19·Delayed quotes — Yahoo Finance',
    );
    expect(screen.getByText('Live')).toBeTruthy();
    expect(screen.getByText('39 symbols')).toBeTruthy();
  });

  it('builds no date formatter as it draws: each one holds memory the collector frees late', async () => {
    serve({ quotes: [quote('^GSPC', { regularMarketPrice: 5000 })] });
    const built = vi.spyOn(Intl, 'DateTimeFormat');
    const perCall = vi.spyOn(Date.prototype, 'toLocaleDateString');
    try {
      show();
      await wait(30_000 * 3);
      expect(count(BATCH)).toBe(4);
      expect(built).not.toHaveBeenCalled();
      expect(perCall).not.toHaveBeenCalled();
    } finally {
      built.mockRestore();
      perCall.mockRestore();
    }
  });

  it('follows the clock: the next refresh after midnight shows the new day', async () => {
    serve({ quotes: [quote('^GSPC', { regularMarketPrice: 5000 })] });
    show();
    await wait(0);
    vi.setSystemTime(new Date(2025, 11, 20, 0, 0, 5));
    await wait(30_000);
    expect(document.querySelector('.page-header-subtitle')!.textContent).toBe(
      'Sat, Dec 20·Delayed quotes — Yahoo Finance',
    );
  });
});

describe('live marker', () => {
  const marker = () => document.querySelector<HTMLElement>('.dashboard-header-live')!;
  const minutesAgo = (minutes: number) => NOW_S - minutes * 60;
  const ok: ServiceStatus = { market: 'live', state: 'ok' };

  it.each<[string, Answers, string, string | null]>([
    [
      'a batch that failed as a whole',
      { status: ok },
      'Offline',
      'Market data is unavailable: the last quote request failed',
    ],
    [
      'a service backing off',
      {
        quotes: [quote('^GSPC', { marketState: 'REGULAR', regularMarketTime: minutesAgo(1) })],
        status: { market: 'live', state: 'backing-off', reason: 'the provider asked to slow down' },
      },
      'Offline',
      'Market data is unavailable: the provider asked to slow down',
    ],
    [
      'an open market quoted 16 minutes ago',
      {
        quotes: [quote('^GSPC', { marketState: 'REGULAR', regularMarketTime: minutesAgo(16) })],
        status: ok,
      },
      'Delayed',
      'Quotes are more than 15 minutes old',
    ],
    [
      'an open market quoted 14 minutes ago beside an old closed one',
      {
        quotes: [
          quote('^GSPC', { marketState: 'REGULAR', regularMarketTime: minutesAgo(14) }),
          quote('^N225', { marketState: 'CLOSED', regularMarketTime: minutesAgo(600) }),
        ],
        status: ok,
      },
      'Live',
      null,
    ],
    [
      'only closed markets, quoted hours ago',
      {
        quotes: [quote('^GSPC', { marketState: 'CLOSED', regularMarketTime: minutesAgo(900) })],
        status: ok,
      },
      'Live',
      null,
    ],
    [
      'a service whose status cannot be had',
      {
        quotes: [quote('^GSPC', { marketState: 'REGULAR', regularMarketTime: minutesAgo(1) })],
      },
      'Live',
      null,
    ],
  ])('after %s shows %s', async (_, answers, text, title) => {
    serve(answers);
    show();
    await answersArrive();
    await answersArrive(); // the status is asked for once the batch has answered
    expect(marker().textContent).toBe(text);
    expect(marker().getAttribute('title')).toBe(title);
    expect(marker().dataset.state).toBe(text.toLowerCase());
  });

  it('is live again once a later batch answers', async () => {
    serve({ status: ok });
    show();
    await answersArrive();
    expect(marker().textContent).toBe('Offline');
    serve({ quotes: [quote('^GSPC', { marketState: 'REGULAR', regularMarketTime: NOW_S })], status: ok });
    await wait(30_000);
    expect(marker().textContent).toBe('Live');
    expect(marker().querySelector('.dashboard-header-dot')).toBeTruthy();
  });
});

describe('quotes', () => {
  const quotes = [
    quote('^GSPC', { regularMarketPrice: 5000.5, regularMarketChange: 12.3, regularMarketChangePercent: 0.25 }),
    quote('^IXIC', { regularMarketPrice: 18000.5, currency: 'EUR', regularMarketChangePercent: -0.1 }),
    quote('^N225', {
      regularMarketPrice: 38000,
      currency: 'JPY',
      regularMarketChange: -150,
      regularMarketChangePercent: -0.39,
    }),
    quote('^TNX', { regularMarketPrice: 4.2351, regularMarketChangePercent: -1.5 }),
    quote('EURUSD=X', { regularMarketPrice: 1.08, currency: 'USD', regularMarketChangePercent: 0 }),
    quote('SOL-USD', { regularMarketPrice: 187.25, regularMarketChangePercent: 3.456 }),
    quote('BTC-USD', { regularMarketPrice: 104321.5, regularMarketChangePercent: -2 }),
    quote('CL=F', { regularMarketPrice: -3.7, regularMarketChangePercent: null }),
    quote('GC=F', { regularMarketPrice: 2400 }),
    quote('XLK', { regularMarketChangePercent: 1 }),
    quote('XLE', { regularMarketChangePercent: -3 }),
  ];

  beforeEach(async () => {
    serve({ quotes });
    show();
    await answersArrive();
  });

  it.each([
    ['S&P 500', '$5,000.50', '+12.30(+0.25%)', 'var(--gain)'],
    ['Nikkei', '¥38,000', '-150.00(-0.39%)', 'var(--loss)'],
    ['VIX', '—', '—', 'var(--flat)'],
  ])('index tile %s shows %s and %s in %s', (label, price, change, changeColour) => {
    const tile = indexTile(label);
    expect(tile.querySelector('.index-tile-price')!.textContent).toBe(price);
    expect(colour(tile.querySelector('.index-tile-price'))).toBe('');
    expect(tile.querySelector('.change-pair')!.textContent).toBe(change);
    expect(colour(tile.querySelector('.change-pair'))).toBe(changeColour);
  });

  it.each([
    ['Treasuries', '10Y', '4.235%', '-1.50%', 'var(--loss)'],
    ['Treasuries', '30Y', '—', '—', ''],
    ['Currencies', 'EUR/USD', '1.0800', '+0.00%', 'var(--flat)'],
    ['Crypto', 'Solana', '187.2500', '+3.46%', 'var(--gain)'],
    ['Crypto', 'Bitcoin', '104321.5000', '-2.00%', 'var(--loss)'],
    ['Commodities', 'WTI Crude', '-3.7000', '—', 'var(--flat)'],
    ['Commodities', 'Gold', '2400.0000', '—', ''],
  ])('%s cell %s shows %s over %s in %s', (group, label, price, change, changeColour) => {
    const cell = groupCell(group, label);
    expect(cell.querySelector('.quote-group-price')!.textContent).toBe(price);
    expect(colour(cell.querySelector('.quote-group-price'))).toBe('');
    expect(cell.querySelector('.quote-group-change')!.textContent).toBe(change);
    expect(colour(cell.querySelector('.quote-group-change'))).toBe(changeColour);
  });

  it.each([
    ['S&P 500', '$5,000.50', '+0.25%', 'var(--gain)'],
    ['Nasdaq', '€18,000.50', '-0.10%', 'var(--loss)'],
    ['Solana', '$187.25', '+3.46%', 'var(--gain)'],
    ['Bitcoin', '$104,321.50', '-2.00%', 'var(--loss)'],
    ['Doge', '—', '—', ''],
  ])('snapshot row %s shows %s and %s in %s', (label, price, change, changeColour) => {
    const row = snapshotRow(label);
    expect(row.querySelector('.snapshot-row-price')!.textContent).toBe(price);
    expect(row.querySelector('.snapshot-row-change')!.textContent).toBe(change);
    expect(colour(row.querySelector('.snapshot-row-change'))).toBe(changeColour);
  });

  it('lists the snapshot indices and crypto-currencies in order', () => {
    const labels = [...document.querySelectorAll('.snapshot-row-label')].map((l) => l.textContent);
    expect(labels).toEqual(['S&P 500', 'Nasdaq', 'Dow Jones', 'Russell 2K', 'Bitcoin', 'Ethereum', 'Solana', 'Doge']);
  });

  it('tints sector cells by their change and shows a flat dash on plain surface without a quote', () => {
    const labels = [...document.querySelectorAll('.heat-cell-label')].map((l) => l.textContent);
    expect(labels).toEqual([
      'Tech',
      'Financials',
      'Health',
      'Energy',
      'Industrial',
      'Cons. Disc.',
      'Cons. Stap.',
      'Utilities',
      'Materials',
      'Real Estate',
      'Comm.',
    ]);
    expect(sectorCell('Tech').style.background).toBe('color-mix(in srgb, var(--gain) 17.5%, var(--surface))');
    expect(sectorCell('Energy').style.background).toBe('color-mix(in srgb, var(--loss) 35%, var(--surface))');
    const health = sectorCell('Health');
    expect(health.style.background).toBe('var(--surface)');
    expect(health.querySelector('.heat-cell-value')!.textContent).toBe('—');
    expect(colour(health.querySelector('.heat-cell-value'))).toBe('var(--flat)');
    expect(health.querySelector('.heat-cell-sub')!.textContent).toBe('XLV');
  });

  it('shows the group sizes in the panel headers and lays each group out in as many wide columns', () => {
    const groups = ['Treasuries', 'Currencies', 'Commodities', 'Crypto'];
    expect(groups.map(headerCount)).toEqual(['4', '6', '6', '4']);
    const wideColumns = (label: string) =>
      panel(label).querySelector<HTMLElement>('.quote-group-grid')!.style.getPropertyValue('--group-cols-wide');
    expect(groups.map(wideColumns)).toEqual(['4', '6', '6', '4']);
  });

  it('opens the quote page of every symbol it shows, ^GSPC from the strip and from the snapshot', () => {
    fireEvent.click(indexTile('S&P 500'));
    fireEvent.click(snapshotRow('S&P 500'));
    fireEvent.click(groupCell('Treasuries', '10Y'));
    fireEvent.click(sectorCell('Real Estate'));
    expect(onPickSymbol.mock.calls).toEqual([['^GSPC'], ['^GSPC'], ['^TNX'], ['XLRE']]);
  });

  it('replaces the quotes as a whole at each refresh and blanks them when it fails', async () => {
    serve({ quotes: [quote('^IXIC', { regularMarketPrice: 18000 })] });
    await wait(30_000);
    expect(indexTile('S&P 500').querySelector('.index-tile-price')!.textContent).toBe('—');
    expect(indexTile('Nasdaq').querySelector('.index-tile-price')!.textContent).toBe('$18,000.00');
    serve({});
    await wait(30_000);
    expect(indexTile('Nasdaq').querySelector('.index-tile-price')!.textContent).toBe('—');
  });
});

it('keeps the last of two quotes for one symbol', async () => {
  serve({ quotes: [quote('^DJI', { regularMarketPrice: 1 }), quote('^DJI', { regularMarketPrice: 2 })] });
  show();
  await answersArrive();
  expect(indexTile('Dow Jones').querySelector('.index-tile-price')!.textContent).toBe('$2.00');
});

describe('movers', () => {
  it('shows each list in the service order with its count, priced in dollars; only the symbol opens it', async () => {
    const gainers = Array.from({ length: 7 }, (_, i) => mover(`G${i}`, { regularMarketChangePercent: 10 - i }));
    gainers[0] = mover('G0', { shortName: undefined, regularMarketPrice: 1234.5, regularMarketChangePercent: 12.345 });
    serve({ gainers, losers: [mover('L0', { regularMarketChangePercent: -4.2 })], active: [] });
    show();
    await answersArrive();
    const rows = within(panel('Top gainers')).getAllByRole('row').slice(1);
    expect(rows.map((r) => r.querySelector('button')!.textContent)).toEqual(['G0', 'G1', 'G2', 'G3', 'G4', 'G5', 'G6']);
    expect(headerCount('Top gainers')).toBe('7');
    expect([...rows[0].querySelectorAll('td')].map((c) => c.textContent)).toEqual(['G0', '', '$1,234.50', '+12.35%']);
    expect(colour(rows[0].querySelector('td:last-child span'))).toBe('var(--gain)');
    const loser = within(panel('Top losers')).getAllByRole('row')[1];
    expect(loser.textContent).toBe('L0L0 Corp$10.00-4.20%');
    expect(colour(loser.querySelector('td:last-child span'))).toBe('var(--loss)');
    expect(within(panel('Most active')).getByText('Unavailable.')).toBeTruthy();
    expect(headerCount('Most active')).toBe('0');

    fireEvent.click(rows[0]);
    fireEvent.click(rows[0].querySelectorAll('td')[2]);
    expect(onPickSymbol).not.toHaveBeenCalled();
    fireEvent.click(within(rows[0]).getByRole('button'));
    expect(onPickSymbol).toHaveBeenCalledWith('G0');
  });

  it('shows "Unavailable." only for the list that failed', async () => {
    serve({ gainers: [mover('AAA')], active: [mover('BBB')] });
    show();
    await answersArrive();
    expect(within(panel('Top losers')).getByText('Unavailable.')).toBeTruthy();
    expect(within(panel('Top gainers')).queryByText('Unavailable.')).toBeNull();
    expect(within(panel('Most active')).getByText('BBB')).toBeTruthy();
  });

  it('replaces the three lists together only when all three have answered', async () => {
    const held: Array<() => void> = [];
    answerWith((request) =>
      pathOf(request).startsWith('/api/movers')
        ? new Promise<FakeAnswer>((resolve) => held.push(() => resolve({ status: 200, body: { items: [mover('X')] } })))
        : { status: 500 },
    );
    show();
    await answersArrive();
    held[0]();
    held[1]();
    await answersArrive();
    expect(screen.queryByText('X')).toBeNull();
    held[2]();
    await answersArrive();
    expect(screen.getAllByText('X')).toHaveLength(3);
  });
});

describe('news', () => {
  it('shows the first 10 of 12 headlines, opens one by uuid and the news list from "All →"', async () => {
    serve({ news: Array.from({ length: 12 }, (_, i) => headline(i + 1)) });
    show();
    await answersArrive();
    const news = panel('Market news');
    const titles = [...news.querySelectorAll('.headline-row-title')].map((t) => t.textContent);
    expect(titles).toEqual(Array.from({ length: 10 }, (_, i) => `Headline ${i + 1}`));
    expect(news.querySelector('.headline-row-tag')).toBeNull();
    expect(within(news).getAllByText('10m ago')).toHaveLength(10);
    expect(within(news).getByText('Source · Yahoo Finance')).toBeTruthy();
    fireEvent.click(within(news).getByText('Headline 3'));
    expect(onOpenNewsArticle).toHaveBeenCalledWith('u-3');
    fireEvent.click(within(news).getByRole('button', { name: 'All →' }));
    expect(onOpenNews).toHaveBeenCalledTimes(1);
  });

  it('shows "News unavailable." for an empty answer', async () => {
    serve({ news: [] });
    show();
    await answersArrive();
    expect(within(panel('Market news')).getByText('News unavailable.')).toBeTruthy();
  });
});

describe('empty states', () => {
  /** marker: the live marker's text; a batch that failed as a whole shows "Offline". */
  const expectEmpty = (marker = 'Live') => {
    const prices = [
      ...document.querySelectorAll('.index-tile-price, .quote-group-price, .snapshot-row-price, .heat-cell-value'),
    ];
    expect(prices).toHaveLength(8 + 20 + 8 + 11);
    expect(prices.every((p) => p.textContent === '—')).toBe(true);
    expect(
      ['Top gainers', 'Top losers', 'Most active'].map((l) => within(panel(l)).queryByText('Unavailable.') !== null),
    ).toEqual([true, true, true]);
    expect(['Top gainers', 'Top losers', 'Most active'].map(headerCount)).toEqual(['0', '0', '0']);
    expect(screen.getByText('News unavailable.')).toBeTruthy();
    expect(screen.getByText(marker)).toBeTruthy();
  };

  it('shows dashes and empty-state lines before the first answers', () => {
    answerWith(() => new Promise<FakeAnswer>(() => {}));
    show();
    expectEmpty();
  });

  it.each([
    ['error status', { status: 500, statusText: 'Internal Server Error' }],
    ['success without the members', { status: 200, body: {} }],
    ['text that is not JSON', { status: 200, body: 'oops' }],
  ])('shows the same after a %s, with no error message', async (_, answer) => {
    answerWith(answer as FakeAnswer);
    show();
    await answersArrive();
    expectEmpty('Offline');
    expect(screen.queryByText(/error|failed/i)).toBeNull();
  });

  it('draws through list entries that are not records', async () => {
    answerWith(() => ({
      status: 200,
      body: { quotes: [null, 3, quote('^RUT', { regularMarketPrice: 2000 })], items: [null, 'x'] },
    }));
    show();
    await answersArrive();
    expect(indexTile('Russell 2K').querySelector('.index-tile-price')!.textContent).toBe('$2,000.00');
    expect(screen.getAllByText('Unavailable.')).toHaveLength(3);
    expect(screen.getByText('News unavailable.')).toBeTruthy();
  });
});

describe('leaving the view', () => {
  it('drops answers that arrive after it is gone, leaves no timer, and a new view shows only its own answers', async () => {
    const held: Array<{ path: string; resolve: (a: FakeAnswer) => void }> = [];
    answerWith((request) => new Promise<FakeAnswer>((resolve) => held.push({ path: pathOf(request), resolve })));
    const first = show();
    await answersArrive();
    first.unmount();
    expect(vi.getTimerCount()).toBe(0);

    show();
    await answersArrive();
    expect(held).toHaveLength(10);
    const answer = (index: number, price: number) => {
      const { path, resolve } = held[index];
      if (path === BATCH) resolve({ status: 200, body: { quotes: [quote('^GSPC', { regularMarketPrice: price })] } });
      else if (path === NEWS) resolve({ status: 200, body: { items: [headline(price)] } });
      else resolve({ status: 200, body: { items: [mover(`M${price}`)] } });
    };
    // The old view's answers arrive first and must not reach the new one.
    for (let i = 0; i < 5; i++) answer(i, 1);
    await answersArrive();
    expect(indexTile('S&P 500').querySelector('.index-tile-price')!.textContent).toBe('—');
    expect(screen.getByText('News unavailable.')).toBeTruthy();
    for (let i = 5; i < 10; i++) answer(i, 2);
    await answersArrive();
    expect(indexTile('S&P 500').querySelector('.index-tile-price')!.textContent).toBe('$2.00');
    expect(screen.getByText('Headline 2')).toBeTruthy();
    expect(screen.queryByText('M1')).toBeNull();
    expect(screen.getAllByText('M2')).toHaveLength(3);

    cleanup();
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('as the screen the app opens on', () => {
  const SOME: Answers = {
    quotes: [quote('^GSPC', { regularMarketPrice: 5000 }), quote('XLK', { regularMarketChangePercent: 1.5 })],
    gainers: [mover('AAA')],
    losers: [],
    active: [mover('BBB')],
    news: [headline(1)],
  };

  it('takes over the batch begun before the first render: one request each, refreshes as before', async () => {
    serve(SOME);
    startDashboardQuotes();
    expect(paths()).toEqual([BATCH]);
    show();
    await answersArrive();
    expect(paths()).toEqual([BATCH, GAINERS, LOSERS, ACTIVE, NEWS, STATUS]);
    expect(indexTile('S&P 500').querySelector('.index-tile-price')!.textContent).toBe('$5,000.00');
    expect(screen.getByText('Headline 1')).toBeTruthy();
    await wait(30_000);
    expect([count(BATCH), count(GAINERS), count(NEWS)]).toEqual([2, 1, 1]);
    await wait(90_000);
    expect([count(BATCH), count(GAINERS), count(LOSERS), count(ACTIVE), count(NEWS)]).toEqual([5, 2, 2, 2, 1]);
  });

  it.each([
    ['answered', SOME],
    ['failed', {}],
  ])('draws a batch begun ahead that %s exactly as its own', async (_, answers: Answers) => {
    serve(answers);
    show();
    await answersArrive();
    const own = document.body.innerHTML;
    cleanup();

    serve(answers);
    startDashboardQuotes();
    show();
    await answersArrive();
    expect(document.body.innerHTML).toBe(own);
  });
});
