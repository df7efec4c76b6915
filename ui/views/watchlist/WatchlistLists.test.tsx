import { act, cleanup, fireEvent, screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { User } from '../../api/account-types';
import { COPY_OFFER_KEY } from '../../api/copy-offer-store';
import { LOCAL_LISTS_KEY } from '../../api/local-lists';
import { WATCHLIST_KEY } from '../../api/local-watchlist';
import { WATCHLIST_SORT_KEY } from '../../api/watchlist-sort-store';
import { answersArrive } from '../../testing/answers';
import { answerWith, requests, type RecordedRequest } from '../../testing/fake-http';
import { listService, type ListServiceOptions } from '../../testing/list-service';
import { resetFakes } from '../../testing/reset';
import { currentSession, renderInSession, storeSignedIn } from '../../testing/session';
import { WatchlistScreen } from './WatchlistScreen';

vi.mock('../../native/http', () => import('../../testing/fake-http'));
vi.mock('../../native/secrets', () => import('../../testing/fake-secrets'));

const ANN: User = { id: 5, email: 'ann@x.test' };
const BOB: User = { id: 6, email: 'bob@x.test' };

/** The service: the session's routes for whoever signs in, the list routes, and empty quotes. */
function serve(options: ListServiceOptions, signInAs: User = ANN) {
  const service = listService(options);
  answerWith((request) => {
    const path = new URL(request.url).pathname;
    if (path === '/api/auth/me') return { status: 200, body: { user: signInAs } };
    if (path === '/api/auth/token') return { status: 200, body: { token: 'tok', user: signInAs } };
    if (path === '/api/quote/batch') return { status: 200, body: { quotes: [] } };
    return service.answer(request) ?? { status: 404 };
  });
  return service;
}

const show = () => renderInSession(<WatchlistScreen onPick={() => {}} />);
const storeLocal = (symbols: string[]) => localStorage.setItem(WATCHLIST_KEY, JSON.stringify(symbols));
const storeLocalLists = (lists: Array<{ id: string; name: string; symbols: string[] }>) =>
  localStorage.setItem(LOCAL_LISTS_KEY, JSON.stringify({ lists }));
const rows = () =>
  screen
    .queryAllByRole('row')
    .slice(1)
    .map((row) => row.querySelector('td')!.textContent);
const tabs = () =>
  screen.queryAllByRole('tab').map((tab) => `${tab.textContent}${tab.ariaSelected === 'true' ? '*' : ''}`);
const panelLabel = () => document.querySelector('.panel-header-label')!.textContent;
const listRequests = () =>
  requests
    .map((r: RecordedRequest) => `${r.method} ${decodeURIComponent(new URL(r.url).pathname + new URL(r.url).search)}`)
    .filter((s) => s.includes('/api/watchlist'));

async function typeName(name: string, key = 'Enter') {
  const field = screen.getByRole('textbox', { name: 'List name' });
  fireEvent.input(field, { target: { value: name } });
  if (key === 'Enter') fireEvent.submit(field.closest('form')!);
  else fireEvent.keyDown(field, { key });
  await answersArrive();
}

async function newList(name: string) {
  fireEvent.click(screen.getByRole('button', { name: '+ New list' }));
  await typeName(name);
}

async function chooseAction(listName: string, action: string) {
  fireEvent.click(screen.getByRole('button', { name: `Actions for the list ${listName}` }));
  fireEvent.click(screen.getByRole('menuitem', { name: action }));
  await answersArrive();
}

beforeEach(() => {
  resetFakes();
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the lists of this machine', () => {
  it('shows no tab row with one list; a second list brings it, chosen and empty', async () => {
    storeLocal(['AAPL']);
    serve({});
    show();
    await answersArrive();
    expect(screen.queryByRole('tablist')).toBeNull();
    expect(panelLabel()).toBe('My watchlist');

    await newList('  Ideas ');
    expect(tabs()).toEqual(['Watchlist', 'Ideas*']);
    expect(panelLabel()).toBe('Ideas');
    expect(screen.getByRole('tabpanel', { name: 'Ideas' })).toBeTruthy();
    expect(screen.getByText(/^Empty\./)).toBeTruthy();
    expect(JSON.parse(localStorage.getItem(LOCAL_LISTS_KEY)!).lists).toEqual([
      { id: expect.any(String), name: 'Ideas', symbols: [] },
    ]);
    // The default list is still what it was.
    fireEvent.click(screen.getByRole('tab', { name: 'Watchlist' }));
    await answersArrive();
    expect([rows(), panelLabel()]).toEqual([['AAPL'], 'My watchlist']);
    expect(JSON.parse(localStorage.getItem(WATCHLIST_KEY)!)).toEqual(['AAPL']);
  });

  it.each([
    ['   ', 'Name must be 1 to 40 characters'],
    ['WATCHLIST', 'A list with this name already exists'],
  ])('refuses the name %j with "%s" and keeps the field open', async (name, text) => {
    serve({});
    show();
    await answersArrive();
    await newList(name);
    expect(screen.getByRole('alert').textContent).toBe(text);
    expect(screen.getByRole('textbox', { name: 'List name' })).toBeTruthy();
    expect(screen.queryByRole('tablist')).toBeNull();
  });

  it('closes the name field on Escape without creating anything', async () => {
    serve({});
    show();
    await answersArrive();
    fireEvent.click(screen.getByRole('button', { name: '+ New list' }));
    await typeName('Ideas', 'Escape');
    expect(screen.queryByRole('textbox', { name: 'List name' })).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: '+ New list' }));
    expect(localStorage.getItem(LOCAL_LISTS_KEY)).toBeNull();
  });

  it('moves between lists with the arrow keys, Home and End, one tab in the Tab order', async () => {
    storeLocal(['AAPL']);
    storeLocalLists([
      { id: 'a', name: 'Ideas', symbols: ['AMD'] },
      { id: 'b', name: 'Banks', symbols: ['JPM', 'BAC'] },
    ]);
    serve({});
    show();
    // This machine's lists need no answer: the row is there from the first drawing.
    expect(tabs()).toEqual(['Watchlist*', 'Ideas', 'Banks']);
    await answersArrive();
    const key = async (name: string) => {
      fireEvent.keyDown(document.activeElement!, { key: name });
      await answersArrive();
      return [tabs(), rows(), (document.activeElement as HTMLElement).textContent];
    };
    screen.getByRole('tab', { name: 'Watchlist' }).focus();
    expect(await key('ArrowRight')).toEqual([['Watchlist', 'Ideas*', 'Banks'], ['AMD'], 'Ideas']);
    expect(await key('End')).toEqual([['Watchlist', 'Ideas', 'Banks*'], ['JPM', 'BAC'], 'Banks']);
    expect(await key('ArrowRight')).toEqual([['Watchlist*', 'Ideas', 'Banks'], ['AAPL'], 'Watchlist']);
    expect(await key('ArrowLeft')).toEqual([['Watchlist', 'Ideas', 'Banks*'], ['JPM', 'BAC'], 'Banks']);
    expect(await key('Home')).toEqual([['Watchlist*', 'Ideas', 'Banks'], ['AAPL'], 'Watchlist']);
    expect(screen.getAllByRole('tab').map((tab) => tab.tabIndex)).toEqual([0, -1, -1]);
  });

  it('renames a list and deletes it after asking; the default list can only be renamed', async () => {
    storeLocalLists([{ id: 'a', name: 'Ideas', symbols: ['AMD'] }]);
    serve({});
    show();
    await answersArrive();
    fireEvent.click(screen.getByRole('button', { name: 'Actions for the list Watchlist' }));
    expect(screen.getAllByRole('menuitem').map((item) => item.textContent)).toEqual(['Rename…']);
    // Escape closes the menu and gives the focus back to its button.
    fireEvent.keyDown(screen.getByRole('menu'), { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Actions for the list Watchlist' }));

    fireEvent.click(screen.getByRole('tab', { name: 'Ideas' }));
    await answersArrive();
    await chooseAction('Ideas', 'Rename…');
    expect((screen.getByRole('textbox', { name: 'List name' }) as HTMLInputElement).value).toBe('Ideas');
    await typeName('watchlist');
    expect(screen.getByRole('alert').textContent).toBe('A list with this name already exists');
    await typeName('Tech ideas');
    expect(tabs()).toEqual(['Watchlist', 'Tech ideas*']);

    await chooseAction('Tech ideas', 'Delete…');
    const confirm = screen.getByRole('group', { name: 'Delete the list Tech ideas' });
    expect(confirm.textContent).toContain('Delete “Tech ideas” and its symbols?');
    fireEvent.keyDown(within(confirm).getByRole('button', { name: 'Delete' }), { key: 'Escape' });
    expect(tabs()).toEqual(['Watchlist', 'Tech ideas*']);
    await chooseAction('Tech ideas', 'Delete…');
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await answersArrive();
    expect(screen.queryByRole('tablist')).toBeNull();
    expect(panelLabel()).toBe('My watchlist');
    expect(JSON.parse(localStorage.getItem(LOCAL_LISTS_KEY)!)).toEqual({ defaultName: 'Watchlist', lists: [] });
  });

  it('keeps each list its own sort, the default one under the key it always had', async () => {
    storeLocal(['MSFT', 'AAPL']);
    storeLocalLists([{ id: 'a', name: 'Ideas', symbols: ['NVDA', 'AMD'] }]);
    localStorage.setItem(WATCHLIST_SORT_KEY, JSON.stringify({ local: { column: 'symbol', order: 'descending' } }));
    serve({});
    const first = show();
    await answersArrive();
    expect(rows()).toEqual(['MSFT', 'AAPL']);
    fireEvent.click(screen.getByRole('tab', { name: 'Ideas' }));
    await answersArrive();
    expect(rows()).toEqual(['NVDA', 'AMD']);
    fireEvent.click(screen.getByRole('button', { name: 'Sym' }));
    expect(rows()).toEqual(['AMD', 'NVDA']);
    expect(JSON.parse(localStorage.getItem(WATCHLIST_SORT_KEY)!)).toEqual({
      local: { column: 'symbol', order: 'descending' },
      'local:list:a': { column: 'symbol', order: 'ascending' },
    });
    first.unmount();
    show();
    await answersArrive();
    expect(rows()).toEqual(['MSFT', 'AAPL']);
    fireEvent.click(screen.getByRole('tab', { name: 'Ideas' }));
    await answersArrive();
    expect(rows()).toEqual(['AMD', 'NVDA']);
  });
});

describe("the account's lists", () => {
  it('shows the tab row for a second list, reads it by its id, and creates and deletes lists', async () => {
    storeSignedIn(ANN);
    const service = serve({
      lists: [
        { name: 'Watchlist', symbols: ['AAPL'] },
        { name: 'Ideas', symbols: ['AMD'] },
      ],
    });
    show();
    await answersArrive();
    expect([tabs(), rows()]).toEqual([['Watchlist*', 'Ideas'], ['AAPL']]);
    fireEvent.click(screen.getByRole('tab', { name: 'Ideas' }));
    await answersArrive();
    expect(rows()).toEqual(['AMD']);

    await newList('ideas');
    expect(screen.getByRole('alert').textContent).toBe('409 Conflict — A list with this name already exists');
    await typeName('Banks');
    expect(tabs()).toEqual(['Watchlist', 'Ideas', 'Banks*']);
    // The menu acts on the shown list.
    expect(screen.getByRole('button', { name: 'Actions for the list Banks' })).toBeTruthy();

    fireEvent.click(screen.getByRole('tab', { name: 'Ideas' }));
    await answersArrive();
    await chooseAction('Ideas', 'Delete…');
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await answersArrive();
    expect([tabs(), rows()]).toEqual([['Watchlist*', 'Banks'], ['AAPL']]);
    expect(service.lists.map((l) => l.name)).toEqual(['Watchlist', 'Banks']);
    expect(listRequests()).toEqual([
      'GET /api/watchlists',
      'GET /api/watchlist/items',
      // The session's start-up check brings a fresh record of the user: both are read again.
      'GET /api/watchlists',
      'GET /api/watchlist/items',
      'GET /api/watchlists/2/items',
      'POST /api/watchlists',
      'POST /api/watchlists',
      'GET /api/watchlists/3/items',
      'GET /api/watchlists/2/items',
      'DELETE /api/watchlists/2',
      'GET /api/watchlist/items',
    ]);
  });

  it("never shows this machine's lists for the account, not even while the account's lists load", async () => {
    storeLocalLists([{ id: 'a', name: 'Local ideas', symbols: ['AMD'] }]);
    const service = listService({ lists: [{ name: 'Watchlist', symbols: ['AAPL'] }, { name: 'Ideas' }] });
    let release: () => void = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    answerWith(async (request) => {
      const path = new URL(request.url).pathname;
      if (path === '/api/auth/token') return { status: 200, body: { token: 'tok', user: ANN } };
      if (path === '/api/watchlists') await held;
      return service.answer(request) ?? { status: 200, body: { quotes: [] } };
    });
    show();
    await answersArrive();
    expect(tabs()).toEqual(['Watchlist*', 'Local ideas']);
    fireEvent.click(screen.getByRole('tab', { name: 'Local ideas' }));
    await answersArrive();
    await act(() => currentSession().signIn('x', 'pw'));
    await answersArrive();
    expect([tabs(), rows()]).toEqual([[], ['AAPL']]);
    release();
    await answersArrive();
    expect(tabs()).toEqual(['Watchlist*', 'Ideas']);
    await act(() => currentSession().signOut());
    await answersArrive();
    expect([tabs(), rows()]).toEqual([
      ['Watchlist*', 'Local ideas'],
      ['AAPL', 'MSFT', 'NVDA', 'GOOGL', 'TSLA'],
    ]);
  });

  it('shows a refused deletion in the row and keeps the list', async () => {
    storeSignedIn(ANN);
    serve({
      lists: [{ name: 'Watchlist' }, { name: 'Ideas' }],
      refuse: {
        'DELETE /api/watchlists/2': { status: 500, statusText: 'Internal Server Error', body: { error: 'db down' } },
      },
    });
    show();
    await answersArrive();
    fireEvent.click(screen.getByRole('tab', { name: 'Ideas' }));
    await answersArrive();
    await chooseAction('Ideas', 'Delete…');
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await answersArrive();
    expect(screen.getByRole('alert').textContent).toBe('500 Internal Server Error — db down');
    expect(tabs()).toEqual(['Watchlist', 'Ideas*']);
  });

  it('on a service without list routes shows the one list as before, with nothing to create', async () => {
    storeSignedIn(ANN);
    serve({ refuse: {} });
    show();
    await answersArrive();
    expect(screen.queryByRole('tablist')).toBeNull();
    expect(screen.queryByRole('button', { name: '+ New list' })).toBeNull();
    expect(panelLabel()).toBe('My watchlist');
    expect(listRequests().slice(0, 2)).toEqual(['GET /api/watchlists', 'GET /api/watchlist/items']);
    expect(rows()).toEqual([]);
    expect(screen.getByText(/^Empty\./)).toBeTruthy();
  });
});

describe('the offer to copy this machine’s list', () => {
  const offerText = () => screen.queryByText(/^Copy \d+ symbols? from this computer to your account$/)?.textContent;
  const signIn = async () => {
    await act(() => currentSession().signIn('x', 'pw'));
    await answersArrive();
  };
  const signOut = async () => {
    act(() => currentSession().signOut());
    await answersArrive();
  };

  it('offers the symbols the account lacks once, and Copy adds them to its default list', async () => {
    storeLocal(['AAPL', 'IBM', 'AMD']);
    const service = serve({ lists: [{ name: 'Watchlist', symbols: ['aapl'] }, { name: 'Ideas' }] });
    const first = show();
    await answersArrive();
    expect(offerText()).toBeUndefined();
    await signIn();
    expect(offerText()).toBe('Copy 2 symbols from this computer to your account');
    expect(screen.getByText('IBM, AMD')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Copy' }));
    await answersArrive();
    expect(service.lists[0].symbols).toEqual(['aapl', 'IBM', 'AMD']);
    expect(rows()).toEqual(['aapl', 'IBM', 'AMD']);
    expect(offerText()).toBeUndefined();
    expect(JSON.parse(localStorage.getItem(COPY_OFFER_KEY)!)).toEqual({ 'id:5': 'copied' });
    // The token never goes near the remembered answer.
    expect(localStorage.getItem(COPY_OFFER_KEY)).not.toContain('tok');

    first.unmount();
    show();
    await answersArrive();
    expect(offerText()).toBeUndefined();
  });

  it('remembers "Not now" for that account only', async () => {
    storeLocal(['IBM']);
    serve({ lists: [{ name: 'Watchlist' }] });
    show();
    await signIn();
    expect(offerText()).toBe('Copy 1 symbol from this computer to your account');
    fireEvent.click(screen.getByRole('button', { name: 'Not now' }));
    await answersArrive();
    expect(offerText()).toBeUndefined();
    expect(JSON.parse(localStorage.getItem(COPY_OFFER_KEY)!)).toEqual({ 'id:5': 'declined' });

    await signOut();
    serve({ lists: [{ name: 'Watchlist' }] }, BOB);
    await signIn();
    expect(offerText()).toBe('Copy 1 symbol from this computer to your account');
    await signOut();
    serve({ lists: [{ name: 'Watchlist' }] }, ANN);
    await signIn();
    expect(offerText()).toBeUndefined();
  });

  it.each([
    ['nothing is kept on this machine', undefined, ['AAPL']],
    ['the account holds every symbol', ['MSFT', 'aapl'], ['AAPL', 'msft']],
  ])('offers nothing when %s', async (_, local, account) => {
    if (local) storeLocal(local);
    serve({ lists: [{ name: 'Watchlist', symbols: account }] });
    show();
    await signIn();
    expect(rows()).toEqual(account);
    expect(offerText()).toBeUndefined();
  });

  it('shows a refused copy and offers it again', async () => {
    storeLocal(['IBM', 'AMD']);
    serve({
      lists: [{ name: 'Watchlist' }],
      refuse: {
        'POST /api/watchlist/items': { status: 400, statusText: 'Bad Request', body: { error: 'This list is full' } },
      },
    });
    show();
    await signIn();
    fireEvent.click(screen.getByRole('button', { name: 'Copy' }));
    await answersArrive();
    expect(screen.getByRole('alert').textContent).toBe('400 Bad Request — This list is full');
    expect(offerText()).toBe('Copy 2 symbols from this computer to your account');
    expect(localStorage.getItem(COPY_OFFER_KEY)).toBeNull();
  });
});
