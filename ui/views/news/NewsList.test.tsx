import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AuthContext, useAccountSession, useAuth, type AccountSession } from '../../api/session';
import { initTokenStore } from '../../api/token-store';
import { requests } from '../../testing/fake-http';
import { resetFakes } from '../../testing/reset';
import { headline, headlines, newsQueries, serveNews, type NewsTables } from '../../testing/news-service';
import { NewsList } from './NewsList';

vi.mock('../../native/http', () => import('../../testing/fake-http'));
vi.mock('../../native/secrets', () => import('../../testing/fake-secrets'));

let session: AccountSession;
const opened: string[] = [];

function SessionProbe() {
  session = useAuth();
  return null;
}

async function show(tables: NewsTables, { signedIn = false } = {}) {
  const service = serveNews(tables);
  await initTokenStore();
  render(<Root />);
  if (signedIn) await signIn();
  return service;
}

/** The real session around the view, as the frame provides it. */
function Root() {
  return (
    <AuthContext.Provider value={useAccountSession()}>
      <SessionProbe />
      <NewsList onOpenArticle={(uuid) => opened.push(uuid)} />
    </AuthContext.Provider>
  );
}

async function signIn() {
  await act(async () => {
    await session.signIn('ann@x.test', 'pw');
  });
}

const panel = (title: string) => screen.queryByText(title)?.closest('section') ?? null;
const rowTexts = (section: HTMLElement | null) =>
  [...(section?.querySelectorAll('.headline-row') ?? [])].map((row) => {
    const tag = row.querySelector('.headline-row-tag')?.textContent;
    const title = row.querySelector('.headline-row-title')!.textContent;
    return tag ? `${tag} ${title}` : title;
  });

beforeEach(() => {
  resetFakes();
  opened.length = 0;
});
afterEach(cleanup);

describe('NewsList market headlines', () => {
  it('shows only the market news when signed out, asks once, and opens a clicked row', async () => {
    await show({ news: { 'stock market': headlines('m', 3) } });
    const market = await screen.findByText('Title m1');
    expect(screen.getByRole('heading', { name: 'News' })).toBeTruthy();
    expect(screen.getByText('Yahoo Finance · headlines')).toBeTruthy();
    expect(rowTexts(panel('Market news'))).toEqual(['Title m1', 'Title m2', 'Title m3']);
    expect(within(panel('Market news')!).getByText('3').className).toContain('num');
    expect(screen.getByText('Source · Yahoo Finance')).toBeTruthy();
    expect(panel('From your watchlist')).toBeNull();
    expect(newsQueries(requests)).toEqual([['stock market', '20']]);
    expect(requests.some((r) => r.url.includes('/watchlist'))).toBe(false);

    fireEvent.click(market);
    expect(opened).toEqual(['m1']);
  });

  it.each([
    ['fails', 'fail' as const],
    ['is empty', []],
  ])('says "No news available." when the market list %s', async (_name, list) => {
    await show({ news: { 'stock market': list } });
    await screen.findByText('No news available.');
    expect(within(panel('Market news')!).getByText('0')).toBeTruthy();
    expect(rowTexts(panel('Market news'))).toEqual([]);
  });
});

describe('NewsList watchlist groups', () => {
  it('takes the first 6 symbols in server order with at most 4 headlines each, tagged in upper case', async () => {
    const symbols = ['msft', 'AAPL', 'NVDA', 'TSLA', 'AMZN', 'META', 'GOOG', 'NFLX', 'IBM'];
    const news: NewsTables['news'] = { 'stock market': [] };
    for (const s of symbols) news[s] = headlines(`${s.toUpperCase()}-`, 5);
    news.NVDA = 'fail';
    news.AMZN = [];
    await show({ news, watchlist: symbols }, { signedIn: true });

    await screen.findByText('From your watchlist');
    const rows = rowTexts(panel('From your watchlist'));
    const expected = ['MSFT', 'AAPL', 'TSLA', 'META'].flatMap((s) => [1, 2, 3, 4].map((i) => `${s} Title ${s}-${i}`));
    expect(rows).toEqual(expected);
    expect(newsQueries(requests).slice(1).sort()).toEqual(
      ['msft', 'AAPL', 'NVDA', 'TSLA', 'AMZN', 'META'].map((s) => [s, '4']).sort(),
    );
  });

  it('opens an article from every place it is listed', async () => {
    const shared = headline('same', { title: 'Shared story' });
    await show(
      { news: { 'stock market': [shared], AAPL: [shared], MSFT: [shared] }, watchlist: ['AAPL', 'MSFT'] },
      { signedIn: true },
    );
    await screen.findByText('From your watchlist');
    const rows = screen.getAllByText('Shared story');
    expect(rows).toHaveLength(3);
    rows.forEach((row) => fireEvent.click(row));
    expect(opened).toEqual(['same', 'same', 'same']);
  });

  it('shows the header without rows when no symbol has headlines', async () => {
    await show({ news: { 'stock market': headlines('m', 1) }, watchlist: ['AAPL', 'MSFT'] }, { signedIn: true });
    await screen.findByText('From your watchlist');
    expect(rowTexts(panel('From your watchlist'))).toEqual([]);
  });

  it('hides the groups when the server watchlist fails', async () => {
    await show(
      { news: { 'stock market': headlines('m', 1), AAPL: headlines('a', 1) }, watchlist: 'fail' },
      { signedIn: true },
    );
    await waitFor(() => expect(requests.some((r) => r.url.endsWith('/api/watchlist/items'))).toBe(true));
    await screen.findByText('Title m1');
    await act(async () => {});
    expect(panel('From your watchlist')).toBeNull();
    expect(newsQueries(requests).map(([q]) => q)).toEqual(['stock market']);
  });

  it('appears after signing in once the answers arrive, and goes at once on signing out', async () => {
    const service = await show({
      news: { 'stock market': headlines('m', 1), AAPL: headlines('a', 2) },
      watchlist: ['AAPL'],
      hold: /^\/api\/watchlist\/items$/,
    });
    await screen.findByText('Title m1');
    expect(panel('From your watchlist')).toBeNull();

    await signIn();
    expect(panel('From your watchlist')).toBeNull();
    await act(async () => service.release());
    await screen.findByText('From your watchlist');
    expect(rowTexts(panel('From your watchlist'))).toEqual(['AAPL Title a1', 'AAPL Title a2']);

    const before = requests.length;
    act(() => session.signOut());
    expect(panel('From your watchlist')).toBeNull();
    // The session's revocation of the token is the only request: the view asks for nothing.
    expect(requests.slice(before).map((r) => new URL(r.url).pathname)).toEqual(['/api/auth/signout']);
  });

  it('drops watchlist answers that arrive after signing out', async () => {
    const service = await show({
      news: { 'stock market': [], AAPL: headlines('a', 1) },
      watchlist: ['AAPL'],
      hold: /^\/api\/watchlist\/items$/,
    });
    await signIn();
    act(() => session.signOut());
    await act(async () => service.release());
    await waitFor(() => expect(newsQueries(requests).some(([q]) => q === 'AAPL')).toBe(true));
    await act(async () => {});
    expect(panel('From your watchlist')).toBeNull();
  });
});
