// The frame's keyboard: shortcuts from the map reach the screens and the quote page's
// commands, never from a text field, and the two dialogs give the focus back.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetFakes } from '../testing/reset';
import { AppFrame } from './AppFrame';
import { resetProbes } from './view-probes';

vi.mock('../native/http', () => import('../testing/fake-http'));
vi.mock('../native/secrets', () => import('../testing/fake-secrets'));
vi.mock('../alerts/engine', () => ({ startAlertEngine: vi.fn(), stopAlertEngine: vi.fn() }));

const { probeOf, quoteCalls } = vi.hoisted(() => ({
  probeOf: (name: string) => async () => ({ [name]: (await import('./view-probes')).probe(name) }),
  quoteCalls: [] as unknown[][],
}));
vi.mock('../views/dashboard/MarketsDashboard', probeOf('MarketsDashboard'));
vi.mock('../views/news/NewsList', probeOf('NewsList'));
vi.mock('../views/news/ArticleReader', probeOf('ArticleReader'));
vi.mock('../views/watchlist/WatchlistScreen', probeOf('WatchlistScreen'));
vi.mock('../views/portfolio/PortfolioScreen', probeOf('PortfolioScreen'));
vi.mock('../views/alerts/AlertsScreen', probeOf('AlertsScreen'));
vi.mock('../views/settings/SettingsScreen', probeOf('SettingsScreen'));
vi.mock('../views/download/DownloadScreen', probeOf('DownloadScreen'));
vi.mock('../views/account/SignInScreen', probeOf('SignInScreen'));
vi.mock('../views/account/RegisterScreen', probeOf('RegisterScreen'));
// The quote page offers its commands as the real one does, and records what reaches them.
vi.mock('../views/quote/QuotePage', async () => {
  const { useViewCommands } = await import('./view-commands');
  return {
    QuotePage: function QuotePage() {
      useViewCommands({
        pickRange: (range) => quoteCalls.push(['range', range]),
        toggleWatchlist: () => quoteCalls.push(['watchlist']),
      });
      return <p data-testid="view">QuotePage</p>;
    },
  };
});

beforeEach(async () => {
  resetFakes();
  resetProbes();
  quoteCalls.length = 0;
  render(<AppFrame />);
  await act(async () => {});
});
afterEach(cleanup);

const shownView = () => screen.getByTestId('view').textContent;
const dialog = () => screen.queryByRole('dialog')?.getAttribute('aria-label') ?? null;

/** Presses each key on the focused element (the body when nothing is focused). */
async function press(...keys: Array<string | { key: string; ctrlKey?: boolean; altKey?: boolean }>) {
  for (const k of keys) {
    await act(async () => {
      fireEvent.keyDown(document.activeElement ?? document.body, typeof k === 'string' ? { key: k } : k);
    });
  }
}

async function openQuotePage() {
  await press('/');
  fireEvent.input(screen.getByRole('combobox'), { target: { value: 'ibm' } });
  await press('Enter');
  expect(shownView()).toBe('QuotePage');
}

describe('shortcuts', () => {
  it.each([
    [['g', 'm'], 'MarketsDashboard'],
    [['g', 'n'], 'NewsList'],
    [['g', 'w'], 'WatchlistScreen'],
    [['g', 'p'], 'PortfolioScreen'],
    [['g', 'a'], 'AlertsScreen'],
    [['g', 's'], 'SettingsScreen'],
  ])('%j shows %s', async (keys, view) => {
    await press('g', 'w'); // start away from home, so Markets is a real change
    await press(...keys);
    expect(shownView()).toBe(view);
  });

  it('hands the quote page its ranges (1 to 7) and its watchlist button (w)', async () => {
    await openQuotePage();
    await press('1', '6', '7', 'w', '8');
    expect(quoteCalls).toEqual([['range', '1d'], ['range', '5y'], ['range', 'max'], ['watchlist']]);
  });

  it('leaves the article reader for the news list on Backspace and on Alt+←', async () => {
    for (const back of ['Backspace', { key: 'ArrowLeft', altKey: true }]) {
      await press('g', 'n');
      await act(async () => {
        const { callback } = await import('./view-probes');
        callback('NewsList', 'onOpenArticle')('u-1');
      });
      expect(shownView()).toBe('ArticleReader');
      await press(back);
      expect(shownView()).toBe('NewsList');
    }
  });

  it('fires none while the focus is in a text field', async () => {
    const search = screen.getByRole('textbox', { name: 'Search symbol or company' });
    search.focus();
    await press('g', 'w', '/', '?', { key: 'k', ctrlKey: true });
    expect(shownView()).toBe('MarketsDashboard');
    expect(dialog()).toBeNull();
  });

  it('fires from a focused button', async () => {
    screen.getByRole('button', { name: /^News/ }).focus();
    await press('g', 'a');
    expect(shownView()).toBe('AlertsScreen');
  });
});

describe('the dialogs', () => {
  it.each([
    ['/', 'Command line'],
    [{ key: 'k', ctrlKey: true }, 'Command line'],
    ['?', 'Keyboard shortcuts'],
  ])('%j opens the %s; Escape closes it and gives the focus back', async (opener, label) => {
    const entry = screen.getByRole('button', { name: /^Watchlist/ });
    entry.focus();
    await press(opener);
    expect(dialog()).toBe(label);
    expect(screen.getByRole('dialog').contains(document.activeElement)).toBe(true);
    await press('g', 'w'); // keys go to the dialog, not to the shortcuts
    expect(shownView()).toBe('MarketsDashboard');
    await press('Escape');
    expect(dialog()).toBeNull();
    expect(document.activeElement).toBe(entry);
  });

  it('opens the command line from the header hint and the sheet from the sidebar', async () => {
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: /^Command line/ }));
    });
    expect(dialog()).toBe('Command line');
    await press('Escape');
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: /^Keyboard shortcuts/ }));
    });
    expect(dialog()).toBe('Keyboard shortcuts');
  });

  it('lists every shortcut of the map on the sheet', async () => {
    const { SHORTCUTS } = await import('./shortcut-map');
    await press('?');
    const sheet = screen.getByRole('dialog');
    for (const s of SHORTCUTS) expect(sheet.textContent).toContain(s.does);
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    });
    expect(dialog()).toBeNull();
  });

  it('keeps Tab inside the dialog', async () => {
    await press('?');
    const close = screen.getByRole('button', { name: 'Close' });
    expect(document.activeElement).toBe(close);
    await press('Tab');
    expect(document.activeElement).toBe(close);
  });
});
