import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Holding, User } from '../../api/account-types';
import type { Quote } from '../../api/market-types';
import { AuthContext, type AccountSession } from '../../api/session';
import { answerWith, NativeHttpError, requests, type FakeAnswer, type RecordedRequest } from '../../testing/fake-http';
import { resetFakes } from '../../testing/reset';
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
    if (path.startsWith('/api/quote/batch')) return { status: 200, body: { quotes: service.quotes ?? [] } };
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
  { id: 1, symbol: 'AAPL', shares: 1500, costBasis: 100 },
  { id: 2, symbol: 'AAPL', shares: 1.23456, costBasis: 200 },
  { id: 3, symbol: 'GONE', shares: 2, costBasis: 50 },
  { id: 4, symbol: 'nvda', shares: 1, costBasis: 0 },
];
const QUOTES: Quote[] = [
  { symbol: 'AAPL', regularMarketPrice: 150, currency: 'EUR' },
  { symbol: 'NVDA', regularMarketPrice: 900 },
];

beforeEach(resetFakes);
afterEach(cleanup);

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
  it('values the holdings with one batch of distinct symbols, in USD', async () => {
    serve({ holdings: PORTFOLIO, quotes: QUOTES });
    render(<Screen user={ANN} />);
    expect(screen.getByText('Loading…')).toBeTruthy();
    await screen.findByRole('table');
    expect(sent()).toEqual(['GET /api/portfolio/holdings', 'GET /api/quote/batch?symbols=AAPL,GONE,nvda']);
    expect(rowTexts()).toEqual([
      ['AAPL', '1,500', '$100.00', '$150.00', '$225,000.00', '$75,000.00', '+50.00%', '99.9%', '✕'],
      ['AAPL', '1.2346', '$200.00', '$150.00', '$185.18', '-$61.728', '-25.00%', '0.1%', '✕'],
      ['GONE', '2', '$50.00', '$0.00', '$0.00', '-$100.00', '-100.00%', '0.0%', '✕'],
      // The quote came back as NVDA, which does not match the holding's "nvda".
      ['nvda', '1', '$0.00', '$0.00', '$0.00', '$0.00', '+0.00%', '0.0%', '✕'],
    ]);
    expect(screen.getByText('-$100.00').style.color).toBe('var(--loss)');
    expect(cards()).toEqual([
      ['Market value', '$225,185.18'],
      ['Cost basis', '$150,346.91'],
      ['Unrealized P/L', '+74838.27(+49.78%)'],
      ['Positions', '41/2'],
    ]);
    expect(document.querySelector('.panel-header-actions')!.textContent).toBe('4');
  });

  it('shows dashes for every weight when nothing is priced, and the empty state with zero cards', async () => {
    serve({ holdings: [{ id: 1, symbol: 'X', shares: 1, costBasis: 0 }] });
    const view = render(<Screen user={ANN} />);
    await screen.findByRole('table');
    expect(rowTexts()[0][7]).toBe('—');
    expect(cards()[2][1]).toBe('+0.00(+0.00%)');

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
  });

  it('removes by id and then loads again', async () => {
    const service: Service = { holdings: [...PORTFOLIO], quotes: QUOTES };
    serve(service);
    render(<Screen user={ANN} />);
    fireEvent.click((await screen.findAllByRole('button', { name: 'Remove GONE' }))[0]);
    await waitFor(() => expect(rowTexts()).toHaveLength(3));
    expect(sent().slice(2)).toEqual([
      'DELETE /api/portfolio/holdings?id=3',
      'GET /api/portfolio/holdings',
      'GET /api/quote/batch?symbols=AAPL,nvda',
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
    expect(rowTexts()).toEqual([['TSLA', '2', '$200.00', '$250.00', '$500.00', '$100.00', '+25.00%', '100.0%', '✕']]);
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
    expect(cards()[0]).toEqual(['Market value', '$300.00']);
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
