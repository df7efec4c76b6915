import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { startAlertEngine, stopAlertEngine } from '../alerts/engine';
import { USER_KEY } from '../api/user-store';
import { answerWith } from '../testing/fake-http';
import { resetFakes } from '../testing/reset';
import { AppFrame } from './AppFrame';
import { SHORTCUTS } from './shortcut-map';
import { callback, commandCalls, inputs, mounts, resetProbes } from '../testing/view-probes';

vi.mock('../native/http', () => import('../testing/fake-http'));
vi.mock('../native/secrets', () => import('../testing/fake-secrets'));
vi.mock('../alerts/engine', () => ({ startAlertEngine: vi.fn(), stopAlertEngine: vi.fn() }));

// Each screen is replaced by a probe that counts its creations and keeps its inputs.
const { probeOf } = vi.hoisted(() => ({
  probeOf: (name: string) => async () => ({ [name]: (await import('../testing/view-probes')).probe(name) }),
}));
vi.mock('../views/dashboard/MarketsDashboard', probeOf('MarketsDashboard'));
vi.mock('../views/quote/QuotePage', probeOf('QuotePage'));
vi.mock('../views/news/NewsList', probeOf('NewsList'));
vi.mock('../views/news/ArticleReader', probeOf('ArticleReader'));
vi.mock('../views/watchlist/WatchlistScreen', probeOf('WatchlistScreen'));
vi.mock('../views/portfolio/PortfolioScreen', probeOf('PortfolioScreen'));
vi.mock('../views/alerts/AlertsScreen', probeOf('AlertsScreen'));
vi.mock('../views/settings/SettingsScreen', probeOf('SettingsScreen'));
vi.mock('../views/download/DownloadScreen', probeOf('DownloadScreen'));
vi.mock('../views/account/SignInScreen', probeOf('SignInScreen'));
vi.mock('../views/account/RegisterScreen', probeOf('RegisterScreen'));

beforeEach(() => {
  resetFakes();
  resetProbes();
  vi.mocked(startAlertEngine).mockClear();
  vi.mocked(stopAlertEngine).mockClear();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  delete window.orvane;
});

async function startFrame(user?: object) {
  if (user) localStorage.setItem(USER_KEY, JSON.stringify(user));
  const result = render(<AppFrame />);
  await act(async () => {}); // let the session's start-up check settle
  return result;
}

const shownView = () => screen.getByTestId('view').textContent;
const contextLabel = () => document.querySelector('.app-header-context')!.textContent;
const navEntry = (label: string) => screen.getByRole('button', { name: new RegExp(`^${label}`) });
const highlighted = () => Array.from(document.querySelectorAll('[aria-current="page"]')).map((el) => el.textContent);

async function press(label: string) {
  await act(async () => {
    fireEvent.click(navEntry(label));
  });
}

async function call(view: string, input: string, ...args: unknown[]) {
  await act(async () => {
    callback(view, input)(...args);
  });
}

describe('navigation', () => {
  it('starts on the markets dashboard, with HOME in the header and Markets highlighted', async () => {
    await startFrame();
    expect(shownView()).toBe('MarketsDashboard');
    expect(contextLabel()).toBe('home');
    expect(highlighted()).toEqual([expect.stringMatching(/^Markets/)]);
  });

  it('shows the quote page for the upper-cased symbol, with no sidebar entry highlighted', async () => {
    await startFrame();
    await call('MarketsDashboard', 'onPickSymbol', 'nvda');
    expect(shownView()).toBe('QuotePage');
    expect(inputs.QuotePage).toMatchObject({ symbol: 'NVDA' });
    expect(contextLabel()).toBe('NVDA');
    expect(highlighted()).toEqual([]);
  });

  it('keeps the quote page for a new symbol and creates it afresh after leaving', async () => {
    await startFrame();
    await call('MarketsDashboard', 'onPickSymbol', 'nvda');
    await call('MarketsDashboard', 'onPickSymbol', 'msft');
    expect(mounts.QuotePage).toBe(1);
    expect(inputs.QuotePage).toMatchObject({ symbol: 'MSFT' });

    await press('Markets');
    expect(shownView()).toBe('MarketsDashboard');
    await call('MarketsDashboard', 'onPickSymbol', 'msft');
    expect(mounts.QuotePage).toBe(2);
  });

  it('keeps the article reader for another article; News is not highlighted while reading', async () => {
    await startFrame();
    await call('MarketsDashboard', 'onOpenNewsArticle', 'u-1');
    expect(shownView()).toBe('ArticleReader');
    expect(inputs.ArticleReader).toMatchObject({ uuid: 'u-1' });
    expect(contextLabel()).toBe('newsArticle');
    expect(highlighted()).toEqual([]);

    await call('ArticleReader', 'onOpenArticle', 'u-2');
    expect(inputs.ArticleReader).toMatchObject({ uuid: 'u-2' });
    expect(mounts.ArticleReader).toBe(1);
  });

  it('creates each view afresh when its route comes back', async () => {
    await startFrame();
    await press('Watchlist');
    await press('Alerts');
    await press('Watchlist');
    expect(mounts.WatchlistScreen).toBe(2);
    expect(mounts.AlertsScreen).toBe(1);
    expect(screen.getAllByTestId('view')).toHaveLength(1);
  });

  it.each([
    // sidebar entry, view shown, header text
    ['Markets', 'MarketsDashboard', 'home'],
    ['News', 'NewsList', 'news'],
    ['Watchlist', 'WatchlistScreen', 'watchlist'],
    ['Portfolio', 'PortfolioScreen', 'portfolio'],
    ['Alerts', 'AlertsScreen', 'alerts'],
    ['Get the app', 'DownloadScreen', 'download'],
    ['Settings', 'SettingsScreen', 'settings'],
    ['Sign in', 'SignInScreen', 'signin'],
    ['Register', 'RegisterScreen', 'register'],
  ])('the sidebar button %s shows %s', async (label, view, route) => {
    await startFrame();
    await press('News'); // start away from home, so Markets is a real change
    await press(label);
    expect(shownView()).toBe(view);
    expect(contextLabel()).toBe(route);
    expect(highlighted()).toEqual([expect.stringMatching(new RegExp(`^${label}`))]);
  });

  // Where each view's callbacks lead: [route reached first, view, input, argument, view shown after].
  it.each([
    ['News', 'NewsList', 'onOpenArticle', 'u-9', 'ArticleReader'],
    ['Markets', 'MarketsDashboard', 'onOpenNews', undefined, 'NewsList'],
    ['Watchlist', 'WatchlistScreen', 'onPick', 'ibm', 'QuotePage'],
    ['Portfolio', 'PortfolioScreen', 'onPickSymbol', 'ibm', 'QuotePage'],
    ['Portfolio', 'PortfolioScreen', 'onSignIn', undefined, 'SignInScreen'],
    ['Sign in', 'SignInScreen', 'onSuccess', undefined, 'MarketsDashboard'],
    ['Sign in', 'SignInScreen', 'onGoRegister', undefined, 'RegisterScreen'],
    ['Register', 'RegisterScreen', 'onSuccess', undefined, 'MarketsDashboard'],
    ['Register', 'RegisterScreen', 'onGoSignIn', undefined, 'SignInScreen'],
  ])('from %s, %s.%s leads to %s', async (label, view, input, argument, next) => {
    await startFrame();
    await press(label);
    await call(view, input, argument);
    expect(shownView()).toBe(next);
    if (next === 'QuotePage') expect(inputs.QuotePage).toMatchObject({ symbol: 'IBM' });
    if (next === 'ArticleReader') expect(inputs.ArticleReader).toMatchObject({ uuid: 'u-9' });
  });

  it('leads from the article reader back to the news list', async () => {
    await startFrame();
    await call('MarketsDashboard', 'onOpenNewsArticle', 'u-1');
    await call('ArticleReader', 'onBackToNews');
    expect(shownView()).toBe('NewsList');
  });

  it('gives each view exactly its inputs', async () => {
    await startFrame();
    const keys = (view: string) => Object.keys(inputs[view]).sort();
    expect(keys('MarketsDashboard')).toEqual(['onOpenNews', 'onOpenNewsArticle', 'onPickSymbol']);
    await press('News');
    expect(keys('NewsList')).toEqual(['onOpenArticle']);
    await call('NewsList', 'onOpenArticle', 'u-1');
    expect(keys('ArticleReader')).toEqual(['onBackToNews', 'onOpenArticle', 'uuid']);
    await call('ArticleReader', 'onBackToNews');
    await press('Watchlist');
    expect(keys('WatchlistScreen')).toEqual(['onPick']);
    await call('WatchlistScreen', 'onPick', 'ibm');
    expect(keys('QuotePage')).toEqual(['onOpenNewsArticle', 'symbol']);
    await press('Portfolio');
    expect(keys('PortfolioScreen')).toEqual(['onPickSymbol', 'onSignIn']);
    for (const [label, view] of [
      ['Alerts', 'AlertsScreen'],
      ['Settings', 'SettingsScreen'],
      ['Get the app', 'DownloadScreen'],
    ]) {
      await press(label);
      expect(keys(view)).toEqual([]);
    }
    await press('Sign in');
    expect(keys('SignInScreen')).toEqual(['onGoRegister', 'onSuccess']);
    await press('Register');
    expect(keys('RegisterScreen')).toEqual(['onGoSignIn', 'onSuccess']);
  });

  it('opens the quote page of a hit picked in the search box, upper-cased', async () => {
    vi.useFakeTimers();
    answerWith({ status: 200, body: { results: [{ symbol: 'tsla', shortname: 'Tesla' }] } });
    await startFrame();
    fireEvent.input(screen.getByRole('textbox'), { target: { value: 'tes' } });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(180);
    });
    await act(async () => {
      fireEvent.mouseDown(screen.getByText('Tesla'));
    });
    expect(shownView()).toBe('QuotePage');
    expect(contextLabel()).toBe('TSLA');
  });
});

describe('account area', () => {
  it('signs out without leaving the route and offers the two buttons at once', async () => {
    await startFrame({ email: 'ann@x.test', name: 'Ann' });
    await press('Watchlist');
    expect(screen.getByText('Signed in')).toBeTruthy();
    expect(screen.getByText('Ann').getAttribute('title')).toBe('ann@x.test');
    expect(screen.queryByRole('button', { name: 'Sign in' })).toBeNull();

    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Sign out' }));
    });
    expect(shownView()).toBe('WatchlistScreen');
    expect(mounts.WatchlistScreen).toBe(1);
    expect(screen.queryByText('Signed in')).toBeNull();
    expect(screen.getByRole('button', { name: 'Sign in' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Register' })).toBeTruthy();
  });

  it.each([
    [{ email: 'bo@x.test', name: '' }, 'bo@x.test'],
    [{ email: 'bo@x.test' }, 'bo@x.test'],
    [{ email: 'bo@x.test', name: null }, 'bo@x.test'],
  ])('shows the email when the name is empty or absent (%j)', async (user, shown) => {
    await startFrame(user);
    expect(screen.getByText(shown).getAttribute('title')).toBe('bo@x.test');
  });

  it('highlights the Sign in button, and no entry, on the sign-in screen', async () => {
    await startFrame();
    await press('Sign in');
    expect(highlighted()).toEqual(['Sign in']);
  });
});

describe('brand block', () => {
  it.each([
    [undefined, 'Desktop · v0.2.0'],
    [{ serviceOrigin: 'http://localhost:3000', version: '1.4.0' }, 'Desktop · v1.4.0'],
  ])('reads the version from the shell, else the package (%j)', async (info, text) => {
    if (info) window.orvane = info;
    await startFrame();
    expect(screen.getByText('Orvane')).toBeTruthy();
    expect(screen.getByText(text)).toBeTruthy();
  });
});

describe('alert engine', () => {
  it('runs exactly as long as the frame', async () => {
    const { unmount } = await startFrame();
    expect(startAlertEngine).toHaveBeenCalledTimes(1);
    expect(stopAlertEngine).not.toHaveBeenCalled();
    await press('Alerts');
    expect(startAlertEngine).toHaveBeenCalledTimes(1);
    unmount();
    expect(stopAlertEngine).toHaveBeenCalledTimes(1);
  });
});

const dialog = () => screen.queryByRole('dialog')?.getAttribute('aria-label') ?? null;

/** Presses each key on the focused element (the body when nothing is focused). */
async function pressKeys(...keys: Array<string | { key: string; ctrlKey?: boolean; altKey?: boolean }>) {
  for (const k of keys) {
    await act(async () => {
      fireEvent.keyDown(document.activeElement ?? document.body, typeof k === 'string' ? { key: k } : k);
    });
  }
}

async function openQuotePage() {
  await pressKeys('/');
  fireEvent.input(screen.getByRole('combobox'), { target: { value: 'ibm' } });
  await pressKeys('Enter');
  expect(shownView()).toBe('QuotePage');
  expect(inputs.QuotePage).toMatchObject({ symbol: 'IBM' });
}

describe('shortcuts', () => {
  beforeEach(() => startFrame());

  it.each([
    [['g', 'm'], 'MarketsDashboard'],
    [['g', 'n'], 'NewsList'],
    [['g', 'w'], 'WatchlistScreen'],
    [['g', 'p'], 'PortfolioScreen'],
    [['g', 'a'], 'AlertsScreen'],
    [['g', 's'], 'SettingsScreen'],
  ])('%j shows %s', async (keys, view) => {
    await pressKeys('g', 'w'); // start away from home, so Markets is a real change
    await pressKeys(...keys);
    expect(shownView()).toBe(view);
  });

  it('hands the quote page its ranges (1 to 7) and its watchlist button (w)', async () => {
    await openQuotePage();
    await pressKeys('1', '6', '7', 'w', '8');
    expect(commandCalls.QuotePage).toEqual([['range', '1d'], ['range', '5y'], ['range', 'max'], ['watchlist']]);
  });

  it('leaves the article reader for the news list on Backspace and on Alt+←', async () => {
    for (const back of ['Backspace', { key: 'ArrowLeft', altKey: true }]) {
      await pressKeys('g', 'n');
      await call('NewsList', 'onOpenArticle', 'u-1');
      expect(shownView()).toBe('ArticleReader');
      await pressKeys(back);
      expect(shownView()).toBe('NewsList');
    }
  });

  it('fires none while the focus is in a text field', async () => {
    const search = screen.getByRole('textbox', { name: 'Search symbol or company' });
    search.focus();
    await pressKeys('g', 'w', '/', '?', { key: 'k', ctrlKey: true });
    expect(shownView()).toBe('MarketsDashboard');
    expect(dialog()).toBeNull();
  });

  it('fires from a focused button', async () => {
    screen.getByRole('button', { name: /^News/ }).focus();
    await pressKeys('g', 'a');
    expect(shownView()).toBe('AlertsScreen');
  });
});

describe('the dialogs', () => {
  beforeEach(() => startFrame());

  it.each([
    ['/', 'Command line'],
    [{ key: 'k', ctrlKey: true }, 'Command line'],
    ['?', 'Keyboard shortcuts'],
  ])('%j opens the %s; Escape closes it and gives the focus back', async (opener, label) => {
    const entry = screen.getByRole('button', { name: /^Watchlist/ });
    entry.focus();
    await pressKeys(opener);
    expect(dialog()).toBe(label);
    expect(screen.getByRole('dialog').contains(document.activeElement)).toBe(true);
    await pressKeys('g', 'w'); // keys go to the dialog, not to the shortcuts
    expect(shownView()).toBe('MarketsDashboard');
    await pressKeys('Escape');
    expect(dialog()).toBeNull();
    expect(document.activeElement).toBe(entry);
  });

  it('opens the command line from the header hint and the sheet from the sidebar', async () => {
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: /^Command line/ }));
    });
    expect(dialog()).toBe('Command line');
    await pressKeys('Escape');
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: /^Keyboard shortcuts/ }));
    });
    expect(dialog()).toBe('Keyboard shortcuts');
  });

  it('lists every shortcut of the map on the sheet', async () => {
    await pressKeys('?');
    const sheet = screen.getByRole('dialog');
    for (const s of SHORTCUTS) expect(sheet.textContent).toContain(s.does);
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    });
    expect(dialog()).toBeNull();
  });

  it('keeps Tab inside the dialog', async () => {
    await pressKeys('?');
    const close = screen.getByRole('button', { name: 'Close' });
    expect(document.activeElement).toBe(close);
    await pressKeys('Tab');
    expect(document.activeElement).toBe(close);
  });
});
