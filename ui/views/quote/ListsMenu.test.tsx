import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { User } from '../../api/account-types';
import { createLocalList, loadLocalLists } from '../../api/local-lists';
import { AuthContext, type AccountSession } from '../../api/session';
import { storeToken } from '../../api/token-store';
import { answersArrive } from '../../testing/answers';
import { answerWith, requests } from '../../testing/fake-http';
import { listService, type ListServiceOptions } from '../../testing/list-service';
import { resetFakes } from '../../testing/reset';
import { QuotePage } from './QuotePage';

vi.mock('../../native/http', () => import('../../testing/fake-http'));
vi.mock('../../native/secrets', () => import('../../testing/fake-secrets'));
vi.mock('lightweight-charts', () => import('../../testing/fake-chart'));

const ANN: User = { id: 5, email: 'ann@x.test' };

function page(symbol: string, user: User | null = null) {
  const session: AccountSession = { user, loading: false, signIn: vi.fn(), register: vi.fn(), signOut: vi.fn() };
  return (
    <AuthContext.Provider value={session}>
      <QuotePage symbol={symbol} onOpenNewsArticle={() => {}} />
    </AuthContext.Provider>
  );
}

/** The list routes as the fake service answers them; every market path answers empty. */
function serve(options: ListServiceOptions) {
  const service = listService(options);
  answerWith((request) => service.answer(request) ?? { status: 200, body: {} });
  return service;
}

const menuButton = () => screen.getByRole('button', { name: 'Lists for AMD' });
const entries = () =>
  screen
    .getAllByRole('menuitemcheckbox')
    .map((item) => `${item.ariaChecked === 'true' ? '✓ ' : ''}${item.querySelector('.menu-item-label')!.textContent}`);
const listPaths = () =>
  requests.map((r) => `${r.method} ${new URL(r.url).pathname}`).filter((p) => p.includes('/api/watchlist'));

async function openMenu() {
  fireEvent.click(menuButton());
  await answersArrive();
}

async function choose(name: string) {
  fireEvent.click(screen.getByRole('menuitemcheckbox', { name: new RegExp(`${name}$`) }));
  await answersArrive();
}

beforeEach(() => {
  resetFakes();
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('the menu of lists beside the watchlist button', () => {
  it("signed out, checks this machine's lists that hold the symbol and toggles each", async () => {
    const ideas = createLocalList('Ideas');
    createLocalList('Banks');
    serve({});
    render(page('AMD'));
    await answersArrive();
    expect(menuButton().getAttribute('aria-expanded')).toBe('false');
    await openMenu();
    expect(entries()).toEqual(['Watchlist', 'Ideas', 'Banks']);
    expect(document.activeElement?.textContent).toContain('Watchlist');

    await choose('Ideas');
    expect(entries()).toEqual(['Watchlist', '✓ Ideas', 'Banks']);
    expect(loadLocalLists().find((l) => l.id === ideas.id)?.symbols).toEqual(['AMD']);
    // Choosing the default list changes the watchlist button with it.
    await choose('Watchlist');
    expect(entries()).toEqual(['✓ Watchlist', '✓ Ideas', 'Banks']);
    expect(screen.getByRole('button', { name: '− Watchlist' })).toBeTruthy();
    await choose('Ideas');
    expect(entries()).toEqual(['✓ Watchlist', 'Ideas', 'Banks']);
    expect(loadLocalLists().map((l) => l.symbols.includes('AMD'))).toEqual([true, false, false]);

    fireEvent.keyDown(screen.getByRole('menu'), { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(menuButton());
    // No request for lists that live on this machine.
    expect(listPaths()).toEqual([]);
  });

  it("signed in, reads the account's lists when opened and shows a refusal in the menu", async () => {
    storeToken('tok');
    const service = serve({
      lists: [{ name: 'Watchlist', symbols: ['AMD'] }, { name: 'Ideas' }, { name: 'Full' }],
      refuse: {
        'POST /api/watchlists/3/items': {
          status: 400,
          statusText: 'Bad Request',
          body: { error: 'This list is full' },
        },
      },
    });
    render(page('AMD', ANN));
    await answersArrive();
    expect(screen.getByRole('button', { name: '− Watchlist' })).toBeTruthy();
    await openMenu();
    expect(entries()).toEqual(['✓ Watchlist', 'Ideas', 'Full']);
    await choose('Full');
    expect(screen.getByRole('alert').textContent).toBe('400 Bad Request — This list is full');
    expect(entries()).toEqual(['✓ Watchlist', 'Ideas', 'Full']);
    await choose('Ideas');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(service.lists[1].symbols).toEqual(['AMD']);
    await choose('Watchlist');
    expect(service.lists[0].symbols).toEqual([]);
    expect(screen.getByRole('button', { name: '+ Watchlist' })).toBeTruthy();
    expect(listPaths().slice(1)).toEqual([
      'GET /api/watchlists',
      'GET /api/watchlist/items',
      'GET /api/watchlists/2/items',
      'GET /api/watchlists/3/items',
      'POST /api/watchlists/3/items',
      'POST /api/watchlists/2/items',
      'DELETE /api/watchlist/items',
    ]);
  });

  it('on a service without list routes shows just the default list', async () => {
    storeToken('tok');
    serve({});
    render(page('AMD', ANN));
    await answersArrive();
    await openMenu();
    expect(entries()).toEqual(['Watchlist']);
    await choose('Watchlist');
    expect(entries()).toEqual(['✓ Watchlist']);
    expect(screen.getByRole('button', { name: '− Watchlist' })).toBeTruthy();
  });

  it('closes on a press outside and opens from the keyboard on the last list with the up arrow', async () => {
    createLocalList('Ideas');
    serve({});
    render(page('AMD'));
    await answersArrive();
    await openMenu();
    fireEvent.mouseDown(document.body);
    await answersArrive();
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.keyDown(menuButton(), { key: 'ArrowUp' });
    await answersArrive();
    expect(document.activeElement?.textContent).toContain('Ideas');
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
    expect(document.activeElement?.textContent).toContain('Watchlist');
  });
});
