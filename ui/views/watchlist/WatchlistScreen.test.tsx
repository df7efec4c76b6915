import { act, cleanup, fireEvent, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { User } from '../../api/account-types';
import { WATCHLIST_KEY } from '../../api/local-watchlist';
import type { Quote } from '../../api/market-types';
import { answerWith, NativeHttpError, requests, type FakeAnswer, type RecordedRequest } from '../../testing/fake-http';
import { resetFakes } from '../../testing/reset';
import { currentSession, renderInSession, storeSignedIn } from '../../testing/session';
import { refuseStorageWrites } from '../../testing/storage';
import { setBridgeForTests } from '../../native/bridge';
import { todayLocal } from '../../kit/format';
import { WatchlistScreen } from './WatchlistScreen';
import { answersArrive } from '../../testing/answers';

vi.mock('../../native/http', () => import('../../testing/fake-http'));
vi.mock('../../native/secrets', () => import('../../testing/fake-secrets'));

const ANN: User = { email: 'ann@x.test' };

/** Shows the screen in a real session: signed in as ANN when asked, else signed out. */
function show({ signedIn = false, onPick = () => {} }: { signedIn?: boolean; onPick?: (s: string) => void } = {}) {
  if (signedIn) storeSignedIn(ANN);
  return renderInSession(<WatchlistScreen onPick={onPick} />);
}

// The session's start-up check of a stored token waits until the test lets it answer, so
// that the user changes only when a test means it to.
let finishCheck: () => void = () => {};
let checkDone = Promise.resolve();
function holdStartUpCheck() {
  checkDone = new Promise<void>((resolve) => (finishCheck = resolve));
}

/** The start-up check answers with a fresh record of the same user. */
async function replaceUserRecord() {
  finishCheck();
  await answersArrive();
}

async function signIn() {
  await act(() => currentSession().signIn(ANN.email, 'pw'));
  await answersArrive();
}

async function signOut() {
  act(() => currentSession().signOut());
  await answersArrive();
}

/** Answers the session's own paths; undefined for every other path. */
async function sessionAnswer(request: RecordedRequest): Promise<FakeAnswer | undefined> {
  const path = pathOf(request);
  if (path === '/api/auth/me') {
    await checkDone;
    return { status: 200, body: { user: { ...ANN } } };
  }
  if (path === '/api/auth/token') return { status: 200, body: { token: 'tok', user: { ...ANN } } };
  return undefined;
}

const tick = async (ms: number) => {
  act(() => {
    vi.advanceTimersByTime(ms);
  });
  await answersArrive();
};

const pathOf = (request: RecordedRequest) => {
  const url = new URL(request.url);
  return decodeURIComponent(url.pathname + url.search);
};
const quoteRequests = () => requests.filter((r) => pathOf(r).startsWith('/api/quote/batch')).map(pathOf);
const quoteRequest = (...symbols: string[]) => `/api/quote/batch?symbols=${symbols.join(',')}`;

interface Service {
  items?: string[];
  quotes?: Quote[];
  /** Answer for the list load; defaults to the items. */
  list?: FakeAnswer | 'transport';
  remove?: FakeAnswer | 'transport';
  /** The /api/spark answer's members by symbol. */
  sparks?: Record<string, unknown>;
}

/** A service answering the watchlist and batch quote paths; the quotes answer only those asked for. */
function serve(service: Service) {
  answerWith(async (request) => {
    const own = await sessionAnswer(request);
    if (own) return own;
    const path = pathOf(request);
    const fail = (answer: FakeAnswer | 'transport') => {
      if (answer === 'transport') throw new NativeHttpError('connection refused');
      return answer;
    };
    if (path.startsWith('/api/watchlist/items') && request.method === 'GET')
      return service.list
        ? fail(service.list)
        : { status: 200, body: { items: (service.items ?? []).map((symbol) => ({ symbol })) } };
    if (path.startsWith('/api/watchlist/items') && request.method === 'DELETE')
      return service.remove ? fail(service.remove) : { status: 200, body: {} };
    if (path.startsWith('/api/quote/batch')) return { status: 200, body: { quotes: service.quotes ?? [] } };
    if (path.startsWith('/api/spark')) return { status: 200, body: { spark: service.sparks ?? {} } };
    return { status: 404 };
  });
}

const storeLocal = (symbols: string[]) => localStorage.setItem(WATCHLIST_KEY, JSON.stringify(symbols));
const subtitle = () => screen.getByText(/symbols?$|^\d+ symbols?/).closest('.page-header-subtitle')!.textContent;
const rowTexts = () =>
  screen
    .queryAllByRole('row')
    .slice(1)
    .map((row) => [...row.querySelectorAll('td')].map((cell) => cell.textContent));

beforeEach(() => {
  resetFakes();
  holdStartUpCheck();
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('quote refresh', () => {
  it('asks for the whole local list at once and again every 15 s', async () => {
    serve({});
    show();
    await answersArrive();
    const defaults = quoteRequest('AAPL', 'MSFT', 'NVDA', 'GOOGL', 'TSLA');
    expect(quoteRequests()).toEqual([defaults]);
    await tick(14_999);
    expect(quoteRequests()).toHaveLength(1);
    await tick(1);
    await tick(15_000);
    expect(quoteRequests()).toEqual([defaults, defaults, defaults]);
  });

  it('restarts for the new list after a removal and stops once the list is empty', async () => {
    storeLocal(['AAPL', 'MSFT']);
    serve({});
    show();
    await answersArrive();
    await tick(10_000);
    fireEvent.click(screen.getByRole('button', { name: 'Remove AAPL' }));
    await answersArrive();
    expect(quoteRequests()).toEqual([quoteRequest('AAPL', 'MSFT'), quoteRequest('MSFT')]);
    // The old schedule is gone: the next request comes 15 s after the removal.
    await tick(5_000);
    expect(quoteRequests()).toHaveLength(2);
    await tick(10_000);
    expect(quoteRequests()).toHaveLength(3);

    fireEvent.click(screen.getByRole('button', { name: 'Remove MSFT' }));
    await answersArrive();
    await tick(60_000);
    expect(quoteRequests()).toHaveLength(3);
    expect(screen.getByText(/^Empty\. Use the search bar/).textContent).toBe(
      'Empty. Use the search bar above to find a ticker and tap + Watchlist on its quote page.',
    );
    expect(screen.getByText('+ Watchlist').className).toBe('num');
    expect(JSON.parse(localStorage.getItem(WATCHLIST_KEY)!)).toEqual([]);
  });

  it('drops a quote answer that arrives after its list was replaced', async () => {
    storeLocal(['AAPL', 'MSFT']);
    const held: Array<(answer: FakeAnswer) => void> = [];
    answerWith((request) =>
      pathOf(request).startsWith('/api/spark')
        ? { status: 404 }
        : new Promise<FakeAnswer>((resolve) => held.push(resolve)),
    );
    show();
    await answersArrive();
    fireEvent.click(screen.getByRole('button', { name: 'Remove AAPL' }));
    await answersArrive();
    expect(held).toHaveLength(2);
    held[1]({ status: 200, body: { quotes: [{ symbol: 'MSFT', regularMarketPrice: 400 }] } });
    await answersArrive();
    held[0]({ status: 200, body: { quotes: [{ symbol: 'MSFT', regularMarketPrice: 1 }] } });
    await answersArrive();
    expect(rowTexts()[0][2]).toBe('$400.00');
  });

  it('shows dashes and counts nothing when the batch request fails, and retries at the next tick', async () => {
    storeLocal(['AAPL']);
    answerWith({ status: 502 });
    show();
    await answersArrive();
    expect(rowTexts()).toEqual([['AAPL', '—', '—', '', '—', '—', '—', '✕']]);
    serve({ quotes: [{ symbol: 'AAPL', regularMarketPrice: 190, regularMarketChangePercent: 1 }] });
    await tick(15_000);
    expect(rowTexts()[0][2]).toBe('$190.00');
    expect(subtitle()).toContain('1 up/0 down');
  });
});

describe('rows and header', () => {
  it('fills each row from its quote and counts up and down over the received quotes', async () => {
    storeLocal(['AAPL', 'SAP', 'FLAT', 'NOPCT', 'NONAME', 'MISSING']);
    serve({
      quotes: [
        {
          symbol: 'aapl',
          shortName: 'Apple',
          regularMarketPrice: 190.5,
          regularMarketChange: 2.25,
          regularMarketChangePercent: 1.2,
          marketCap: 2.95e12,
        },
        {
          symbol: 'SAP',
          longName: 'SAP SE',
          currency: 'EUR',
          regularMarketPrice: 120,
          regularMarketChange: -1,
          regularMarketChangePercent: -0.83,
        },
        { symbol: 'FLAT', shortName: 'Flat Co', regularMarketPrice: 10, regularMarketChangePercent: 0 },
        { symbol: 'NOPCT', shortName: 'No Pct', regularMarketPrice: 5 },
        { symbol: 'NONAME', regularMarketPrice: 1 },
        // Not listed: still counted, as the counts run over the received quotes.
        { symbol: 'EXTRA', regularMarketChangePercent: 3 },
      ],
    });
    show();
    await answersArrive();
    expect(rowTexts()).toEqual([
      ['AAPL', 'Apple', '$190.50', '', '+2.25', '+1.20%', '2.95T', '✕'],
      ['SAP', 'SAP SE', '€120.00', '', '-1.00', '-0.83%', '—', '✕'],
      ['FLAT', 'Flat Co', '$10.00', '', '—', '+0.00%', '—', '✕'],
      ['NOPCT', 'No Pct', '$5.00', '', '—', '—', '—', '✕'],
      ['NONAME', '—', '$1.00', '', '—', '—', '—', '✕'],
      ['MISSING', '—', '—', '', '—', '—', '—', '✕'],
    ]);
    expect(subtitle()).toBe('6 symbols·2 up/1 down·Local only · sign in to sync');
    expect(screen.getByText('+1.20%').style.color).toBe('var(--gain)');
    expect(screen.getByText('-0.83%').style.color).toBe('var(--loss)');
    // A row without a quote keeps the surrounding colour in its change cells.
    const missing = screen.getAllByRole('row')[6].querySelectorAll('td span.num');
    expect([...missing].map((cell) => (cell as HTMLElement).style.color)).toEqual(['', '']);
  });

  it.each([
    [['AAPL'], '1 symbol·0 up/0 down·Local only · sign in to sync'],
    [[], '0 symbols·Local only · sign in to sync'],
  ])('writes the header for the local list %j', async (symbols, text) => {
    storeLocal(symbols);
    serve({});
    show();
    await answersArrive();
    expect(subtitle()).toBe(text);
    expect(quoteRequests()).toHaveLength(symbols.length === 0 ? 0 : 1);
  });

  it('opens a symbol as listed', async () => {
    storeLocal(['NVDA']);
    serve({});
    const onPick = vi.fn();
    show({ onPick });
    await answersArrive();
    fireEvent.click(screen.getByRole('button', { name: 'NVDA' }));
    expect(onPick).toHaveBeenCalledWith('NVDA');
  });
});

describe('signed in', () => {
  it('shows the server list as spelled, and a lower-case entry finds no quote', async () => {
    serve({
      items: ['AAPL', 'msft'],
      quotes: [
        { symbol: 'AAPL', regularMarketPrice: 1 },
        { symbol: 'MSFT', regularMarketPrice: 2 },
      ],
    });
    show({ signedIn: true });
    expect(screen.getByText('Loading…')).toBeTruthy();
    await answersArrive();
    expect(subtitle()).toBe('2 symbols·0 up/0 down·Synced · ann@x.test');
    expect(rowTexts().map((row) => row.slice(0, 3))).toEqual([
      ['AAPL', '—', '$1.00'],
      ['msft', '—', '—'],
    ]);
    expect(quoteRequests()).toEqual([quoteRequest('AAPL', 'msft')]);
  });

  it('removes by the listed text without reloading the list, then asks for the rest', async () => {
    serve({ items: ['AAPL', 'msft'] });
    show({ signedIn: true });
    await answersArrive();
    fireEvent.click(screen.getByRole('button', { name: 'Remove msft' }));
    await answersArrive();
    const sent = requests.map((r) => `${r.method} ${pathOf(r)}`);
    expect(sent.filter((s) => s.includes('/api/watchlist/'))).toEqual([
      'GET /api/watchlist/items',
      'DELETE /api/watchlist/items?symbol=msft',
    ]);
    expect(rowTexts().map((row) => row[0])).toEqual(['AAPL']);
    expect(quoteRequests().at(-1)).toBe(quoteRequest('AAPL'));
  });

  it.each([
    [
      'list',
      { status: 500, statusText: 'Internal Server Error', body: { error: 'db down' } },
      '500 Internal Server Error — db down',
    ],
    ['list', 'transport', 'Failed to load watchlist'],
    [
      'remove',
      { status: 401, statusText: 'Unauthorized', body: { error: 'bad token' } },
      '401 Unauthorized — bad token',
    ],
    ['remove', 'transport', 'Failed to remove'],
  ] as const)('shows a failed %s as %s in place of the table', async (step, answer, text) => {
    serve({ items: ['AAPL', 'MSFT'], ...(step === 'list' ? { list: answer } : { remove: answer }) });
    show({ signedIn: true });
    await answersArrive();
    if (step === 'remove') {
      fireEvent.click(screen.getByRole('button', { name: 'Remove AAPL' }));
      await answersArrive();
    }
    const message = screen.getByText(text);
    expect(message.className).toContain('watchlist-error');
    expect(screen.queryByRole('table')).toBeNull();
    // The header still counts what is held: nothing after a failed first load, the unchanged list after a failed removal.
    expect(subtitle()).toMatch(step === 'list' ? /^0 symbols/ : /^2 symbols/);
  });

  it('keeps the list it had when a later load fails, until a load succeeds', async () => {
    serve({ items: ['AAPL', 'MSFT'] });
    show({ signedIn: true });
    await answersArrive();
    serve({ items: ['AAPL', 'MSFT'], list: 'transport' });
    await replaceUserRecord();
    expect(screen.getByText('Failed to load watchlist')).toBeTruthy();
    expect(subtitle()).toMatch(/^2 symbols/);
    serve({ items: ['TSLA'] });
    await signIn();
    expect(rowTexts().map((row) => row[0])).toEqual(['TSLA']);
  });

  it('switches between the server and the local list as the user signs in and out', async () => {
    storeLocal(['LOCAL']);
    serve({ items: ['SERVER'] });
    show();
    await answersArrive();
    expect(rowTexts().map((row) => row[0])).toEqual(['LOCAL']);
    await signIn();
    expect(rowTexts().map((row) => row[0])).toEqual(['SERVER']);
    await signOut();
    expect(rowTexts().map((row) => row[0])).toEqual(['LOCAL']);
    expect(quoteRequests()).toEqual([quoteRequest('LOCAL'), quoteRequest('SERVER'), quoteRequest('LOCAL')]);
  });

  it("shows the local list after signing out, not the signed-out account's failure", async () => {
    storeLocal(['LOCAL']);
    serve({ items: [], list: { status: 401, statusText: 'Unauthorized', body: { error: 'token expired' } } });
    show({ signedIn: true });
    await answersArrive();
    expect(screen.getByText(/token expired/)).toBeTruthy();
    await signOut();
    expect(screen.queryByText(/token expired/)).toBeNull();
    expect(rowTexts().map((row) => row[0])).toEqual(['LOCAL']);
  });

  it('asks for quotes at once when a reload sets a list of the same symbols', async () => {
    serve({ items: ['AAPL'] });
    show({ signedIn: true });
    await answersArrive();
    await tick(10_000);
    // The session's start-up check replaces the user record with a fresh one.
    await replaceUserRecord();
    expect(quoteRequests()).toEqual([quoteRequest('AAPL'), quoteRequest('AAPL')]);
    await tick(5_000);
    expect(quoteRequests()).toHaveLength(2);
  });

  it('drops a server list that answers after the user signed out', async () => {
    storeLocal(['LOCAL']);
    const held: Array<() => void> = [];
    answerWith(
      async (request) =>
        (await sessionAnswer(request)) ??
        (pathOf(request).startsWith('/api/watchlist')
          ? new Promise<FakeAnswer>((resolve) =>
              held.push(() => resolve({ status: 200, body: { items: [{ symbol: 'LATE' }] } })),
            )
          : { status: 200, body: { quotes: [] } }),
    );
    show({ signedIn: true });
    await answersArrive();
    await signOut();
    held.forEach((release) => release());
    await answersArrive();
    expect(rowTexts().map((row) => row[0])).toEqual(['LOCAL']);
  });
});

describe('local removal', () => {
  it('changes nothing when the storage refuses the write', async () => {
    storeLocal(['AAPL', 'MSFT']);
    serve({});
    show();
    await answersArrive();
    refuseStorageWrites();
    fireEvent.click(screen.getByRole('button', { name: 'Remove AAPL' }));
    await answersArrive();
    expect(rowTexts().map((row) => row[0])).toEqual(['AAPL', 'MSFT']);
    expect(quoteRequests()).toHaveLength(1);
  });
});

describe('import and export', () => {
  afterEach(() => setBridgeForTests());

  it('imports the symbols of a file into the local list after the preview, and exports the list', async () => {
    // The file is read with the page's own timers.
    vi.useRealTimers();
    storeLocal(['AAPL']);
    serve({});
    show();
    await answersArrive();
    const input = screen.getByLabelText('Import CSV file') as HTMLInputElement;
    Object.defineProperty(input, 'files', { value: [new File(['Ticker\nnvda\naapl\nNVDA\n'], 'w.csv')] });
    fireEvent.change(input);
    expect(await screen.findByText('Already in the watchlist')).toBeTruthy();
    expect(screen.getByText('Duplicate of row 2')).toBeTruthy();
    expect(JSON.parse(localStorage.getItem(WATCHLIST_KEY)!)).toEqual(['AAPL']);
    fireEvent.click(screen.getByRole('button', { name: 'Import 1 symbol' }));
    await answersArrive();
    expect(JSON.parse(localStorage.getItem(WATCHLIST_KEY)!)).toEqual(['AAPL', 'NVDA']);
    expect(rowTexts().map((row) => row[0])).toEqual(['AAPL', 'NVDA']);

    const saved: unknown[] = [];
    setBridgeForTests(async (op, args) => {
      saved.push([op, args]);
      return { path: '/root/Downloads/w.csv', shownPath: '~/Downloads/w.csv' };
    });
    fireEvent.click(screen.getByRole('button', { name: 'Export CSV' }));
    await answersArrive();
    expect(saved).toEqual([
      ['export.save_csv', { name: `orvane-watchlist-${todayLocal()}.csv`, text: 'symbol\r\nAAPL\r\nNVDA\r\n' }],
    ]);
    expect(screen.getByText('Saved to ~/Downloads/w.csv')).toBeTruthy();
  });
});

describe('sorting by a column', () => {
  const QUOTES: Quote[] = [
    { symbol: 'MSFT', shortName: 'Microsoft', regularMarketPrice: 400 },
    { symbol: 'AAPL', shortName: 'Apple', regularMarketPrice: 190 },
    { symbol: 'NVDA', shortName: 'NVIDIA', regularMarketPrice: 120 },
  ];
  const symbolsShown = () => rowTexts().map((cells) => cells[0]);
  const header = (name: string) => screen.getByRole('button', { name: new RegExp(`^${name}[▲▼]?$`) });
  const sortState = () =>
    screen
      .getAllByRole('columnheader')
      .filter((cell) => /^(a|de)scending$/.test(cell.getAttribute('aria-sort') ?? ''))
      .map((cell) => `${cell.textContent} ${cell.getAttribute('aria-sort')}`);

  it('sorts text A–Z, then reverses, then restores the list order, with an arrow on its header', async () => {
    storeLocal(['MSFT', 'AAPL', 'NVDA']);
    serve({ quotes: QUOTES });
    show();
    await answersArrive();
    fireEvent.click(header('Name'));
    expect([symbolsShown(), sortState()]).toEqual([['AAPL', 'MSFT', 'NVDA'], ['Name▲ ascending']]);
    fireEvent.click(header('Name'));
    expect([symbolsShown(), sortState()]).toEqual([['NVDA', 'MSFT', 'AAPL'], ['Name▼ descending']]);
    fireEvent.click(header('Name'));
    expect([symbolsShown(), sortState()]).toEqual([['MSFT', 'AAPL', 'NVDA'], []]);
  });

  it('sorts figures high–low first and keeps the choice per list across restarts', async () => {
    storeLocal(['NVDA', 'AAPL', 'MSFT']);
    serve({ quotes: QUOTES, items: ['NVDA', 'MSFT', 'AAPL'] });
    const first = show();
    await answersArrive();
    fireEvent.click(header('Last'));
    expect(symbolsShown()).toEqual(['MSFT', 'AAPL', 'NVDA']);
    first.unmount();

    // The account's list has its own choice: none yet.
    const signedIn = show({ signedIn: true });
    await answersArrive();
    expect(symbolsShown()).toEqual(['NVDA', 'MSFT', 'AAPL']);
    // Back to this machine's list, which takes up its own choice again, also after a restart.
    await signOut();
    expect([symbolsShown(), sortState()]).toEqual([['MSFT', 'AAPL', 'NVDA'], ['Last▼ descending']]);
    signedIn.unmount();
    show();
    await answersArrive();
    expect([symbolsShown(), sortState()]).toEqual([['MSFT', 'AAPL', 'NVDA'], ['Last▼ descending']]);
  });

  it('still sorts when the choice cannot be stored', async () => {
    storeLocal(['MSFT', 'AAPL']);
    serve({ quotes: QUOTES });
    show();
    await answersArrive();
    refuseStorageWrites();
    fireEvent.click(header('Sym'));
    expect(symbolsShown()).toEqual(['AAPL', 'MSFT']);
  });
});

describe('the day column', () => {
  const sparkRequests = () => requests.filter((r) => pathOf(r).startsWith('/api/spark')).map(pathOf);
  const day = (previousClose: number, closes: number[]) => ({
    previousClose,
    points: closes.map((c, i) => ({ t: 1_797_433_200 + i * 300, c })),
  });

  it('asks for the whole list in one request beside the quotes, and again at each refresh', async () => {
    storeLocal(['AAPL', 'MSFT', 'NVDA']);
    serve({});
    show();
    await answersArrive();
    await tick(15_000);
    const once = '/api/spark?symbols=AAPL,MSFT,NVDA&range=1d';
    expect(sparkRequests()).toEqual([once, once]);
    expect(screen.getAllByRole('columnheader').map((cell) => cell.textContent)).toEqual([
      'Sym',
      'Name',
      'Last',
      'Day',
      'Δ',
      '%',
      'Mkt cap',
      '',
    ]);
  });

  it('draws each day in the colour of its change over a dotted previous close', async () => {
    storeLocal(['AAPL', 'MSFT', 'NOLINE']);
    serve({
      quotes: [
        { symbol: 'AAPL', regularMarketPrice: 102, regularMarketChange: 2 },
        { symbol: 'MSFT', regularMarketPrice: 98, regularMarketChange: -2 },
      ],
      sparks: { AAPL: day(100, [100, 101, 102]), MSFT: day(100, [99, 98]) },
    });
    show();
    await answersArrive();
    const cells = screen
      .getAllByRole('row')
      .slice(1)
      .map((row) => row.querySelectorAll('td')[3]);
    const lines = cells.map((cell) => cell.querySelector<SVGPathElement>('path.sparkline-line'));
    expect(lines.map((line) => line?.style.stroke)).toEqual(['var(--gain)', 'var(--loss)', undefined]);
    expect(cells.map((cell) => cell.querySelector('line.sparkline-previous') !== null)).toEqual([true, true, false]);
    const svg = cells[0].querySelector('svg')!;
    expect([svg.getAttribute('width'), svg.getAttribute('height')]).toEqual(['80', '24']);
  });

  it('keeps the rows when the day request fails', async () => {
    storeLocal(['AAPL']);
    answerWith((request) =>
      pathOf(request).startsWith('/api/spark')
        ? { status: 500 }
        : { status: 200, body: { quotes: [{ symbol: 'AAPL', regularMarketPrice: 1 }] } },
    );
    show();
    await answersArrive();
    expect(rowTexts()).toEqual([['AAPL', '—', '$1.00', '', '—', '—', '—', '✕']]);
    expect(document.querySelector('.sparkline-line')).toBeNull();
  });
});
