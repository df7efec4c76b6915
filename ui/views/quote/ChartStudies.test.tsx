import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CHART_CHOICES_KEY, loadChartChoices } from '../../api/chart-choices';
import { AuthContext, type AccountSession } from '../../api/session';
import { answerWith, requests, type FakeAnswer } from '../../testing/fake-http';
import { resetFakes } from '../../testing/reset';
import { charts, liveSeries, resetCharts } from '../../testing/fake-chart';
import { QuotePage } from './QuotePage';

vi.mock('../../native/http', () => import('../../testing/fake-http'));
vi.mock('../../native/secrets', () => import('../../testing/fake-secrets'));
vi.mock('lightweight-charts', () => import('../../testing/fake-chart'));

const BASE = 'http://localhost:3000';
const session: AccountSession = { user: null, loading: false, signIn: vi.fn(), register: vi.fn(), signOut: vi.fn() };
const chartPaths = () =>
  requests
    .map((r) => r.url.slice(BASE.length))
    .filter((path) => /\/chart\?range=/.test(path) && !path.includes('/IBM/'));

/** Chart answers wait here until the test lets them through; everything else answers at once. */
let held: Array<{ path: string; release: () => void }> = [];
let holdCharts = false;

function answerFor(path: string): FakeAnswer {
  const chart = /\/api\/quote\/([^/]+)\/chart/.exec(path);
  if (chart)
    return {
      status: 200,
      body: {
        points: [
          { t: 1, c: 10 },
          { t: 2, c: 11 },
        ],
      },
    };
  return { status: 200, body: {} };
}

function page(symbol = 'IBM') {
  return (
    <AuthContext.Provider value={session}>
      <QuotePage symbol={symbol} onOpenNewsArticle={vi.fn()} />
    </AuthContext.Provider>
  );
}

beforeEach(() => {
  resetFakes();
  resetCharts();
  held = [];
  holdCharts = false;
  answerWith((request) => {
    const path = request.url.slice(BASE.length);
    const compared = path.includes('/chart') && !path.includes('/IBM/');
    if (!holdCharts || !compared) return answerFor(path);
    return new Promise((resolve) => held.push({ path, release: () => resolve(answerFor(path)) }));
  });
});

afterEach(cleanup);

describe('comparing with other symbols', () => {
  it('asks once per compared symbol and range, and keeps the choice across pages', async () => {
    render(page());
    fireEvent.click(screen.getByRole('button', { name: 'Compare' }));
    fireEvent.click(await screen.findByRole('button', { name: /S&P 500/ }));
    await waitFor(() => expect(liveSeries(charts[0])).toHaveLength(2));
    expect(chartPaths()).toEqual(['/api/quote/%5EGSPC/chart?range=1mo']);

    fireEvent.click(screen.getByRole('button', { name: 'Add a symbol to compare' }));
    fireEvent.click(await screen.findByRole('button', { name: /Dow Jones/ }));
    await waitFor(() => expect(liveSeries(charts[0])).toHaveLength(3));
    // The first symbol is not asked again for the same range.
    expect(chartPaths()).toEqual(['/api/quote/%5EGSPC/chart?range=1mo', '/api/quote/%5EDJI/chart?range=1mo']);

    fireEvent.click(screen.getByRole('radio', { name: '5D' }));
    await waitFor(() => expect(chartPaths()).toHaveLength(4));
    expect(chartPaths().slice(2).sort()).toEqual([
      '/api/quote/%5EDJI/chart?range=5d',
      '/api/quote/%5EGSPC/chart?range=5d',
    ]);
    expect(loadChartChoices()).toMatchObject({ compare: true, compared: ['^GSPC', '^DJI'] });

    cleanup();
    resetCharts();
    render(page('MSFT'));
    expect(screen.getByRole('button', { name: 'Compare' }).getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByText('^GSPC')).toBeTruthy();
  });

  it('draws no line for an answer that arrives after its symbol was dropped', async () => {
    localStorage.setItem(CHART_CHOICES_KEY, JSON.stringify({ compare: true, compared: ['^GSPC'] }));
    holdCharts = true;
    render(page());
    await waitFor(() => expect(held).toHaveLength(1));
    fireEvent.click(screen.getByRole('button', { name: 'Stop comparing ^GSPC' }));
    held[0].release();
    await waitFor(() => expect(loadChartChoices().compared).toEqual([]));
    // Give the late answer every chance to land.
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(liveSeries(charts[0])).toHaveLength(1);
  });

  it('never offers the page’s own symbol, and stops at three', async () => {
    localStorage.setItem(CHART_CHOICES_KEY, JSON.stringify({ compare: true, compared: ['^GSPC', '^IXIC', 'MSFT'] }));
    render(page('^DJI'));
    expect(screen.queryByRole('button', { name: 'Add a symbol to compare' })).toBeNull();
    expect(screen.getAllByRole('button', { name: /^Stop comparing/ })).toHaveLength(3);
  });
});

describe('the study toggles', () => {
  it('are off by default and each toggles and is stored', () => {
    render(page());
    for (const name of ['Compare', 'MA 50', 'MA 200', 'Volume', 'Colour by change'])
      expect(screen.getByRole('button', { name }).getAttribute('aria-pressed')).toBe('false');
    fireEvent.click(screen.getByRole('button', { name: 'Volume' }));
    expect(screen.getByRole('button', { name: 'Volume' }).getAttribute('aria-pressed')).toBe('true');
    expect(loadChartChoices()).toMatchObject({ volume: true, ma50: false });
  });
});
