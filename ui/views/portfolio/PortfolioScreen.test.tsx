import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Holding, User } from '../../api/account-types';
import type { Quote } from '../../api/market-types';
import { AuthContext, type AccountSession } from '../../api/session';
import { answerWith, NativeHttpError, requests, type FakeAnswer, type RecordedRequest } from '../../testing/fake-http';
import { resetFakes } from '../../testing/reset';
import { SETTINGS_KEY } from '../../api/settings';
import { setBridgeForTests } from '../../native/bridge';
import { formatDay, todayLocal } from '../../kit/format';
import { PortfolioScreen } from './PortfolioScreen';
import { answersArrive } from '../../testing/answers';

vi.mock('../../native/http', () => import('../../testing/fake-http'));
vi.mock('../../native/secrets', () => import('../../testing/fake-secrets'));

const ANN: User = { email: 'ann@x.test' };

function Screen({
  user,
  onPickSymbol = () => {},
  onSignIn = () => {},
}: {
  user: User | null;
  onPickSymbol?: (s: string) => void;
  onSignIn?: () => void;
}) {
  const session: AccountSession = {
    user,
    loading: false,
    signIn: async () => {},
    register: async () => {},
    signOut: () => {},
  };
  return (
    <AuthContext.Provider value={session}>
      <PortfolioScreen onPickSymbol={onPickSymbol} onSignIn={onSignIn} />
    </AuthContext.Provider>
  );
}

const pathOf = (request: RecordedRequest) => {
  const url = new URL(request.url);
  return decodeURIComponent(url.pathname + url.search);
};
const sent = () => requests.map((r) => `${r.method} ${pathOf(r)}`);

type Answer = FakeAnswer | 'transport';
interface Service {
  holdings: Holding[];
  quotes?: Quote[];
  list?: Answer;
  remove?: Answer;
  /** The answer to every quote batch; by default the quotes asked for. */
  batch?: Answer;
}

/** A service holding a mutable portfolio: DELETE takes the holding out. */
function serve(service: Service) {
  answerWith((request) => {
    const path = pathOf(request);
    const reply = (answer: Answer | undefined, ok: () => FakeAnswer) => {
      if (answer === 'transport') throw new NativeHttpError('connection refused');
      return answer ?? ok();
    };
    if (path === '/api/portfolio/holdings' && request.method === 'GET')
      return reply(service.list, () => ({ status: 200, body: { holdings: service.holdings } }));
    if (path.startsWith('/api/portfolio/holdings?id=') && request.method === 'DELETE')
      return reply(service.remove, () => {
        const id = path.split('=')[1];
        service.holdings = service.holdings.filter((h) => String(h.id) !== id);
        return { status: 200, body: {} };
      });
    if (path === '/api/portfolio/holdings' && request.method === 'POST') {
      service.holdings = [...service.holdings, { id: 99, ...JSON.parse(request.body!) }];
      return { status: 201, body: {} };
    }
    if (path === '/api/portfolio/holdings/batch' && request.method === 'POST') {
      const added = (JSON.parse(request.body!) as { holdings: Holding[] }).holdings;
      service.holdings = [...service.holdings, ...added.map((h, i) => ({ ...h, id: 100 + i }))];
      return { status: 201, body: { holdings: added } };
    }
    const edited = path.match(/^\/api\/portfolio\/holdings\/(\d+)$/);
    if (edited && request.method === 'PATCH') {
      const changes = JSON.parse(request.body!) as Partial<Holding>;
      service.holdings = service.holdings.map((h) => (String(h.id) === edited[1] ? { ...h, ...changes } : h));
      return { status: 200, body: service.holdings.find((h) => String(h.id) === edited[1]) };
    }
    if (path.startsWith('/api/quote/batch'))
      return reply(service.batch, () => {
        const asked = path
          .slice(path.indexOf('symbols=') + 8)
          .split(',')
          .map((s) => s.toUpperCase());
        const known = [...(service.quotes ?? []), ...RATES];
        return { status: 200, body: { quotes: known.filter((q) => asked.includes(q.symbol.toUpperCase())) } };
      });
    const quote = path.match(/^\/api\/quote\/([^/?]+)$/);
    if (quote) {
      const found = (service.quotes ?? []).find((q) => q.symbol === quote[1]);
      return found ? { status: 200, body: { quote: found } } : { status: 404, body: { error: 'Unknown symbol' } };
    }
    return { status: 404 };
  });
}

const cards = () =>
  [...document.querySelectorAll('.summary-card')].map((card) => [
    card.querySelector('.panel-header')!.textContent,
    card.querySelector('.summary-card-value')!.textContent,
  ]);
const rowTexts = () =>
  screen
    .queryAllByRole('row')
    .slice(1)
    .map((row) => [...row.querySelectorAll('td')].map((cell) => cell.textContent));

const PORTFOLIO: Holding[] = [
  { id: 1, symbol: 'AAPL', shares: 1500, costBasis: 100, purchasedAt: '2025-03-04T00:00:00.000Z' },
  { id: 2, symbol: 'AAPL', shares: 1.23456, costBasis: 200 },
  { id: 3, symbol: 'GONE', shares: 2, costBasis: 50 },
  { id: 4, symbol: 'nvda', shares: 1, costBasis: 0 },
];
const RATES: Quote[] = [
  { symbol: 'EURUSD=X', regularMarketPrice: 1.2 },
  { symbol: 'GBPUSD=X', regularMarketPrice: 1.5 },
];
const QUOTES: Quote[] = [
  { symbol: 'AAPL', regularMarketPrice: 150, currency: 'EUR' },
  { symbol: 'NVDA', regularMarketPrice: 900 },
];

beforeEach(resetFakes);
afterEach(() => {
  cleanup();
  setBridgeForTests();
});

describe('signed out', () => {
  it('offers only a way to sign in and loads nothing', async () => {
    const onSignIn = vi.fn();
    render(<Screen user={null} onSignIn={onSignIn} />);
    await answersArrive();
    expect(screen.getByText('Sign in to track holdings across devices.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Sign in' }));
    expect(onSignIn).toHaveBeenCalledTimes(1);
    expect(requests).toHaveLength(0);
  });
});

describe('signed in', () => {
  it('values each holding in its currency and totals the priced ones in USD, with two batches', async () => {
    serve({ holdings: PORTFOLIO, quotes: QUOTES });
    render(<Screen user={ANN} />);
    expect(screen.getByText('Loading…')).toBeTruthy();
    await screen.findByRole('table');
    expect(sent()).toEqual([
      'GET /api/portfolio/holdings',
      'GET /api/quote/batch?symbols=AAPL,GONE,nvda',
      'GET /api/quote/batch?symbols=EURUSD=X,USDEUR=X',
    ]);
    expect(rowTexts()).toEqual([
      ['AAPL', '1,500', 'Mar 4, 2025', '€100.00', '€150.00', '€225,000.00', '€75,000.00', '+50.00%', '99.6%', '✎✕'],
      ['AAPL', '1.2346', '—', '€200.00', '€150.00', '€185.18', '-€61.728', '-25.00%', '0.1%', '✎✕'],
      // No quote: not valued, and left out of every total.
      ['GONE', '2', '—', '$50.00', '—', '—', '—', '—', '—', '✎✕'],
      // The quote came back as NVDA, which is the holding's "nvda" all the same.
      ['nvda', '1', '—', '$0.00', '$900.00', '$900.00', '$900.00', '+0.00%', '0.3%', '✎✕'],
    ]);
    expect(screen.getByText('-€61.728').style.color).toBe('var(--loss)');
    const unpriced = screen.getAllByRole('row')[3].querySelectorAll('td span.num');
    expect([...unpriced].map((cell) => (cell as HTMLElement).style.color)).toEqual(['var(--flat)', 'var(--flat)']);
    expect(cards()).toEqual([
      ['Market value', '$271,122.22'],
      ['Cost basis', '$180,296.29'],
      ['Unrealized P/L', '+90825.93(+50.38%)'],
      ['Positions', '42/1'],
    ]);
    expect(screen.getByText('1 holding has no price and is left out of the totals.').className).toContain('label');
    expect(document.querySelector('.portfolio-row-count')!.textContent).toBe('4');
  });

  it.each([
    ['the quote batch fails', { batch: { status: 502, statusText: 'Bad Gateway' } as FakeAnswer }],
    ['the service knows none of the symbols', { quotes: [] }],
  ])('shows dashes and no totals when %s', async (_name, change) => {
    serve({ holdings: PORTFOLIO, quotes: QUOTES, ...change });
    render(<Screen user={ANN} />);
    await screen.findByRole('table');
    expect(rowTexts().map((row) => row.slice(4, 9))).toEqual(Array(4).fill(['—', '—', '—', '—', '—']));
    expect(cards()).toEqual([
      ['Market value', '—'],
      ['Cost basis', '—'],
      ['Unrealized P/L', '—'],
      ['Positions', '40/0'],
    ]);
    expect(screen.getByText('4 holdings have no price and are left out of the totals.')).toBeTruthy();
  });

  it('converts the totals into the base currency of the settings, pence into pounds', async () => {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ baseCurrency: 'GBP' }));
    serve({
      holdings: [
        { id: 1, symbol: 'SHEL.L', shares: 100, costBasis: 20 },
        { id: 2, symbol: 'AAPL', shares: 10, costBasis: 100 },
        { id: 3, symbol: 'NESN.SW', shares: 1, costBasis: 90 },
      ],
      quotes: [
        { symbol: 'SHEL.L', regularMarketPrice: 2500, currency: 'GBp' },
        { symbol: 'AAPL', regularMarketPrice: 150, currency: 'USD' },
        // No CHF rate is quoted: shown in francs, left out of the totals.
        { symbol: 'NESN.SW', regularMarketPrice: 41.2, currency: 'CHF' },
      ],
    });
    render(<Screen user={ANN} />);
    await screen.findByRole('table');
    expect(rowTexts().map((row) => row.slice(3, 9))).toEqual([
      ['£20.00', '£25.00', '£2,500.00', '£500.00', '+25.00%', '71.4%'],
      ['$100.00', '$150.00', '$1,500.00', '$500.00', '+50.00%', '28.6%'],
      ['CHF\u00a090.00', 'CHF\u00a041.20', 'CHF\u00a041.20', '-CHF\u00a048.80', '-54.22%', '—'],
    ]);
    expect(cards().slice(0, 2)).toEqual([
      ['Market value', '£3,500.00'],
      ['Cost basis', '£2,666.67'],
    ]);
    expect(screen.getByText('1 holding has no price and is left out of the totals.')).toBeTruthy();
  });

  it('shows dashes for every weight when nothing is priced, and the empty state with zero cards', async () => {
    serve({ holdings: [{ id: 1, symbol: 'X', shares: 1, costBasis: 0 }] });
    const view = render(<Screen user={ANN} />);
    await screen.findByRole('table');
    expect(rowTexts()[0][8]).toBe('—');
    expect(cards()[2][1]).toBe('—');

    serve({ holdings: [] });
    view.rerender(<Screen user={{ ...ANN }} />);
    expect(await screen.findByText('No holdings yet.')).toBeTruthy();
    expect(cards()).toEqual([
      ['Market value', '$0.00'],
      ['Cost basis', '$0.00'],
      ['Unrealized P/L', '+0.00(+0.00%)'],
      ['Positions', '00/0'],
    ]);
    expect((document.querySelector('.change-pair') as HTMLElement).style.color).toBe('var(--flat)');
    expect(sent().filter((s) => s.includes('quote'))).toHaveLength(1);
    expect(screen.queryByText(/left out of the totals/)).toBeNull();
  });

  it('removes by id and then loads again', async () => {
    const service: Service = { holdings: [...PORTFOLIO], quotes: QUOTES };
    serve(service);
    render(<Screen user={ANN} />);
    fireEvent.click((await screen.findAllByRole('button', { name: 'Remove GONE' }))[0]);
    await waitFor(() => expect(rowTexts()).toHaveLength(3));
    expect(sent().slice(3)).toEqual([
      'DELETE /api/portfolio/holdings?id=3',
      'GET /api/portfolio/holdings',
      'GET /api/quote/batch?symbols=AAPL,nvda',
      'GET /api/quote/batch?symbols=EURUSD=X,USDEUR=X',
    ]);
    expect(rowTexts().map((row) => row[0])).toEqual(['AAPL', 'AAPL', 'nvda']);
  });

  it('loads again after an add', async () => {
    serve({ holdings: [], quotes: [{ symbol: 'TSLA', regularMarketPrice: 250 }] });
    render(<Screen user={ANN} />);
    await screen.findByText('No holdings yet.');
    fireEvent.input(screen.getByLabelText('Symbol'), { target: { value: 'tsla' } });
    fireEvent.input(screen.getByLabelText('Shares'), { target: { value: '2' } });
    fireEvent.input(screen.getByLabelText('Cost / share'), { target: { value: '200' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add holding' }));
    await screen.findByRole('table');
    const today = formatDay(todayLocal());
    expect(rowTexts()).toEqual([
      ['TSLA', '2', today, '$200.00', '$250.00', '$500.00', '$100.00', '+25.00%', '100.0%', '✎✕'],
    ]);
  });

  it.each([
    [
      'list',
      { status: 503, statusText: 'Service Unavailable', body: { error: 'maintenance' } },
      '503 Service Unavailable — maintenance',
    ],
    ['list', 'transport', 'Failed to load portfolio'],
    [
      'remove',
      { status: 404, statusText: 'Not Found', body: { error: 'no such holding' } },
      '404 Not Found — no such holding',
    ],
    ['remove', 'transport', 'Failed to remove'],
  ] as const)('shows a failed %s as "%s" and keeps the holdings in the cards', async (step, answer, message) => {
    const service: Service = { holdings: [{ id: 7, symbol: 'AAPL', shares: 2, costBasis: 100 }], quotes: QUOTES };
    serve(service);
    const view = render(<Screen user={ANN} />);
    await screen.findByRole('table');
    if (step === 'list') {
      service.list = answer;
      view.rerender(<Screen user={{ ...ANN }} />);
    } else {
      service.remove = answer;
      fireEvent.click(screen.getByRole('button', { name: 'Remove AAPL' }));
    }
    expect((await screen.findByText(message)).className).toContain('portfolio-error');
    expect(screen.queryByRole('table')).toBeNull();
    expect(cards()[0]).toEqual(['Market value', '$360.00']);
    if (step === 'remove') expect(sent().filter((s) => s.startsWith('GET /api/portfolio'))).toHaveLength(1);

    // The message stays until holdings load again.
    delete service.list;
    delete service.remove;
    view.rerender(<Screen user={{ ...ANN }} />);
    await screen.findByRole('table');
    expect(screen.queryByText(message)).toBeNull();
    expect(rowTexts()).toHaveLength(1);
  });

  it('opens a holding symbol and switches to the prompt on sign-out', async () => {
    serve({ holdings: [{ id: 1, symbol: 'AMD', shares: 1, costBasis: 1 }] });
    const onPickSymbol = vi.fn();
    const view = render(<Screen user={ANN} onPickSymbol={onPickSymbol} />);
    fireEvent.click(await screen.findByRole('button', { name: 'AMD' }));
    expect(onPickSymbol).toHaveBeenCalledWith('AMD');
    view.rerender(<Screen user={null} onPickSymbol={onPickSymbol} />);
    expect(screen.getByRole('button', { name: 'Sign in' })).toBeTruthy();
  });

  it('drops holdings that arrive after the user signed out', async () => {
    let release!: () => void;
    answerWith((request) =>
      pathOf(request).startsWith('/api/portfolio')
        ? new Promise<FakeAnswer>(
            (resolve) =>
              (release = () =>
                resolve({ status: 200, body: { holdings: [{ id: 1, symbol: 'OLD', shares: 1, costBasis: 1 }] } })),
          )
        : { status: 200, body: { quotes: [] } },
    );
    const view = render(<Screen user={ANN} />);
    await answersArrive();
    view.rerender(<Screen user={null} />);
    await answersArrive();
    serve({ holdings: [] });
    view.rerender(<Screen user={{ email: 'bob@x.test' }} />);
    release();
    expect(await screen.findByText('No holdings yet.')).toBeTruthy();
    await answersArrive();
    expect(screen.queryByText('OLD')).toBeNull();
  });
});

describe('editing a holding', () => {
  const one = (): Holding[] => [
    { id: 5, symbol: 'AAPL', shares: 2, costBasis: 100, purchasedAt: '2024-01-02T00:00:00.000Z', notes: 'lot' },
  ];
  const field = (name: string) => screen.getByRole('textbox', { name: `${name} of AAPL` }) as HTMLInputElement;

  it('turns the row into inputs and saves all four fields with Enter', async () => {
    const service: Service = { holdings: one(), quotes: [{ symbol: 'AAPL', regularMarketPrice: 150 }] };
    serve(service);
    render(<Screen user={ANN} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Edit AAPL' }));
    expect([field('Shares').value, field('Cost per share').value, field('Notes').value]).toEqual(['2', '100', 'lot']);
    fireEvent.input(field('Shares'), { target: { value: '1,500' } });
    fireEvent.input(field('Notes'), { target: { value: '' } });
    fireEvent.keyDown(field('Shares'), { key: 'Enter' });
    await waitFor(() => expect(rowTexts()[0][1]).toBe('1,500'));
    const patch = requests.find((r) => r.method === 'PATCH')!;
    expect(pathOf(patch)).toBe('/api/portfolio/holdings/5');
    expect(JSON.parse(patch.body!)).toEqual({
      shares: 1500,
      costBasis: 100,
      purchasedAt: '2024-01-02T00:00:00.000Z',
      notes: '',
    });
    expect(rowTexts()[0].slice(0, 3)).toEqual(['AAPL', '1,500', 'Jan 2, 2024']);
  });

  it.each([
    ['shares', 'Shares', '2 lots', 'Shares must be positive'],
    ['cost', 'Cost per share', '$100', 'Cost basis must be a number'],
  ])('refuses a %s text that is not wholly a number, sending nothing', async (_name, label, text, message) => {
    serve({ holdings: one() });
    render(<Screen user={ANN} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Edit AAPL' }));
    fireEvent.input(field(label), { target: { value: text } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect((await screen.findByRole('alert')).textContent).toBe(message);
    expect(requests.some((r) => r.method === 'PATCH')).toBe(false);
  });

  it('shows the service refusal in the row, and Escape leaves it unchanged', async () => {
    serve({ holdings: one() });
    answerWith((request) =>
      request.method === 'PATCH'
        ? { status: 404, statusText: 'Not Found', body: { error: 'Holding not found' } }
        : { status: 200, body: { holdings: one(), quotes: [] } },
    );
    render(<Screen user={ANN} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Edit AAPL' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect((await screen.findByRole('alert')).textContent).toBe('404 Not Found — Holding not found');
    fireEvent.keyDown(field('Notes'), { key: 'Escape' });
    expect(screen.queryByRole('textbox', { name: 'Shares of AAPL' })).toBeNull();
    expect(rowTexts()[0][1]).toBe('2');
  });
});

describe('import and export', () => {
  const chooseFile = (text: string) => {
    const input = screen.getByLabelText('Import CSV file') as HTMLInputElement;
    const file = new File([text], 'positions.csv', { type: 'text/csv' });
    Object.defineProperty(input, 'files', { value: [file], configurable: true });
    fireEvent.change(input);
  };
  const previewRows = () =>
    [...document.querySelectorAll('.import-preview tbody tr')].map((row) =>
      [...row.querySelectorAll('td')].map((cell) => cell.textContent),
    );

  it('previews a broker file, writes nothing until confirmed, then adds the rows in one request', async () => {
    const service: Service = { holdings: [], quotes: [{ symbol: 'MSFT', regularMarketPrice: 400 }] };
    serve(service);
    render(<Screen user={ANN} />);
    await screen.findByText('No holdings yet.');
    chooseFile(
      'Ticker;Quantity;Average Cost;Trade Date\nmsft;1,5;300;04.03.2025\nZZZZ;1;1;04.03.2025\nmsft;1,5;300;04.03.2025\n',
    );
    await waitFor(() => expect(previewRows()[1]?.at(-1)).toBe('No quote for ZZZZ'));
    expect(previewRows()).toEqual([
      ['2', 'MSFT', '1.5', '300', 'Mar 4, 2025', '', 'Will be added'],
      ['3', 'ZZZZ', '', '', '', '', 'No quote for ZZZZ'],
      ['4', 'MSFT', '', '', '', '', 'Duplicate of row 2'],
    ]);
    expect(requests.filter((r) => r.method !== 'GET')).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: 'Import 1 holding' }));
    await waitFor(() => expect(rowTexts().map((row) => row[0])).toEqual(['MSFT']));
    const batch = requests.filter((r) => r.method === 'POST');
    expect(batch.map(pathOf)).toEqual(['/api/portfolio/holdings/batch']);
    expect(JSON.parse(batch[0].body!)).toEqual({
      holdings: [{ symbol: 'MSFT', shares: 1.5, costBasis: 300, purchasedAt: '2025-03-04T00:00:00.000Z' }],
    });
    expect(document.querySelector('.import-preview')).toBeNull();
  });

  // The time bound is the planner's (holdings-csv.test.ts); jsdom's drawing is far slower than the web view's.
  it('previews and sends 1,000 rows in one request', async () => {
    const symbols = Array.from({ length: 300 }, (_, i) => `S${i}`);
    serve({ holdings: [], quotes: symbols.map((symbol) => ({ symbol, regularMarketPrice: 1 })) });
    render(<Screen user={ANN} />);
    await screen.findByText('No holdings yet.');
    const lines = Array.from({ length: 1000 }, (_, i) => `S${i % 300},${i + 1},1.5,2025-01-01,lot ${i}`);
    chooseFile(['symbol,shares,cost_basis,purchased_at,notes', ...lines].join('\n'));
    fireEvent.click(await screen.findByRole('button', { name: 'Import 1000 holdings' }, { timeout: 20_000 }));
    await waitFor(() => expect(rowTexts()).toHaveLength(1000), { timeout: 20_000 });
    const posts = requests.filter((r) => r.method === 'POST');
    expect(posts.map(pathOf)).toEqual(['/api/portfolio/holdings/batch']);
    expect(JSON.parse(posts[0].body!).holdings).toHaveLength(1000);
  }, 60_000);

  it('cancels without writing, and refuses an unknown layout as a whole', async () => {
    serve({ holdings: [] });
    render(<Screen user={ANN} />);
    await screen.findByText('No holdings yet.');
    chooseFile('name,amount\nApple,3\n');
    expect(await screen.findByText('Unknown column layout')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Import 0 holdings' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(document.querySelector('.import-preview')).toBeNull();
    expect(requests.filter((r) => r.method !== 'GET')).toEqual([]);
  });

  it("shows the service's refusal with the file's line and keeps the preview", async () => {
    serve({ holdings: [], quotes: [{ symbol: 'A', regularMarketPrice: 1 }] });
    answerWith((request) =>
      request.method === 'POST'
        ? { status: 400, statusText: 'Bad Request', body: { error: 'Row 1: Shares must be positive' } }
        : { status: 200, body: { holdings: [], quotes: [{ symbol: 'A', regularMarketPrice: 1 }] } },
    );
    render(<Screen user={ANN} />);
    await screen.findByText('No holdings yet.');
    chooseFile('symbol,shares,cost\n\nA,1,1\n');
    fireEvent.click(await screen.findByRole('button', { name: 'Import 1 holding' }));
    expect((await screen.findByRole('alert')).textContent).toBe('400 Bad Request — Row 3: Shares must be positive');
    expect(previewRows()).toHaveLength(1);
  });

  it('exports the holdings through the shell and offers to show the file', async () => {
    const calls: Array<[string, unknown]> = [];
    setBridgeForTests(async (op, args) => {
      calls.push([op, args]);
      return op === 'export.save_csv' ? { path: '/home/ann/Downloads/x.csv', shownPath: '~/Downloads/x.csv' } : null;
    });
    serve({
      holdings: [
        {
          id: 1,
          symbol: 'SAP.DE',
          shares: 3,
          costBasis: 100.5,
          purchasedAt: '2025-03-04T00:00:00.000Z',
          notes: 'a, "b"',
        },
      ],
      quotes: [{ symbol: 'SAP.DE', regularMarketPrice: 120, currency: 'EUR' }],
    });
    render(<Screen user={ANN} />);
    await screen.findByRole('table');
    fireEvent.click(screen.getByRole('button', { name: 'Export CSV' }));
    expect((await screen.findByText('Saved to ~/Downloads/x.csv')).textContent).toBe('Saved to ~/Downloads/x.csv');
    expect(calls[0]).toEqual([
      'export.save_csv',
      {
        name: `orvane-holdings-${todayLocal()}.csv`,
        text: 'symbol,shares,cost_basis,currency,purchased_at,notes\r\nSAP.DE,3,100.5,EUR,2025-03-04,"a, ""b"""\r\n',
      },
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'Show in folder' }));
    expect(calls[1]).toEqual(['opener.reveal_item_in_dir', { path: '/home/ann/Downloads/x.csv' }]);
  });
});
