import { describe, expect, it } from 'vitest';
import type { SearchResult } from '../api/market-types';
import { commandEntries, directEntry, looksLikeSymbol } from './command-entries';

const hit = (symbol: string, shortname = `${symbol} Inc.`): SearchResult => ({ symbol, shortname, exchange: 'NMS' });
const labels = (text: string, hits: SearchResult[] = []) =>
  commandEntries(text, hits).map((e) => (e.kind === 'symbol' ? e.symbol : e.label));

describe('looksLikeSymbol', () => {
  it.each([
    ['AAPL', true],
    ['nvda', true],
    [' msft ', true],
    ['BRK-B', true],
    ['VOD.L', true],
    ['^GSPC', true],
    ['EURUSD=X', true],
    ['BTC-USD', true],
    ['apple inc', false],
    ['', false],
    ['TOOLONGSYM', false],
    ['A-B-C', false],
    ['$AAPL', false],
  ])('%j: %s', (text, expected) => {
    expect(looksLikeSymbol(text)).toBe(expected);
  });
});

describe('commandEntries', () => {
  it('lists every screen for an empty text, in the sidebar order', () => {
    expect(labels('')).toEqual(['Markets', 'News', 'Watchlist', 'Portfolio', 'Alerts', 'Get the app', 'Settings']);
  });

  it.each([
    ['port', ['Portfolio']],
    ['  SE', ['Settings']],
    ['g', ['Get the app']],
    ['nvda', []],
    ['newsy', []],
  ])('lists the screens whose name starts with %j', (text, screens) => {
    expect(labels(text)).toEqual(screens);
  });

  it('lists at most 8 hits, in the answer order, before the screens', () => {
    const hits = 'ABCDEFGHIJ'.split('').map((s) => hit(`A${s}`));
    expect(labels('a', hits)).toEqual(['AA', 'AB', 'AC', 'AD', 'AE', 'AF', 'AG', 'AH', 'Alerts']);
  });

  it('keeps each entry its own key when the answer repeats a symbol', () => {
    const keys = commandEntries('x', [hit('X'), hit('X')]).map((e) => e.key);
    expect(new Set(keys).size).toBe(2);
  });
});

describe('directEntry (Enter with nothing highlighted)', () => {
  it.each([
    ['aapl', { kind: 'symbol', symbol: 'AAPL' }],
    [' brk-b ', { kind: 'symbol', symbol: 'BRK-B' }],
    ['port', { kind: 'screen', route: 'portfolio' }],
    ['News', { kind: 'screen', route: 'news' }],
    ['apple inc', undefined],
    ['   ', undefined],
  ])('%j opens %j', (text, expected) => {
    const entry = directEntry(text, commandEntries(text, []));
    if (expected === undefined) expect(entry).toBeUndefined();
    else expect(entry).toMatchObject(expected);
  });
});
