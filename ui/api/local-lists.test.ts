import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { refuseStorageWrites } from '../testing/storage';
import {
  addLocalListSymbol,
  createLocalList,
  deleteLocalList,
  loadLocalLists,
  LOCAL_LISTS_KEY,
  removeLocalListSymbol,
  renameLocalList,
} from './local-lists';
import { WATCHLIST_KEY } from './local-watchlist';

const DEFAULTS = ['AAPL', 'MSFT', 'NVDA', 'GOOGL', 'TSLA'];
const stored = () => localStorage.getItem(LOCAL_LISTS_KEY);
const names = () => loadLocalLists().map((l) => l.name);

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe('reading the local lists', () => {
  it('has only the default list, with the five defaults, when nothing is stored, and writes nothing', () => {
    expect(loadLocalLists()).toEqual([{ id: 'default', name: 'Watchlist', symbols: DEFAULTS }]);
    expect(stored()).toBeNull();
    expect(localStorage.getItem(WATCHLIST_KEY)).toBeNull();
  });

  it.each([
    ['not JSON', '{"lists":['],
    ['null', 'null'],
    ['a list', '[{"id":"x","name":"Ideas","symbols":[]}]'],
    ['lists that is not a list', '{"lists":{"id":"x"}}'],
    ['a default name that is not text', '{"defaultName":7}'],
  ])('reads %s as no other lists', (_, text) => {
    localStorage.setItem(LOCAL_LISTS_KEY, text);
    expect(loadLocalLists()).toEqual([{ id: 'default', name: 'Watchlist', symbols: DEFAULTS }]);
  });

  it('skips the entries that are not lists and keeps the first of a repeated id', () => {
    localStorage.setItem(
      LOCAL_LISTS_KEY,
      JSON.stringify({
        defaultName: 'Core',
        lists: [
          { id: 'a', name: 'Ideas', symbols: ['AMD', 3, null, 'IBM'] },
          { id: 'b', name: '  ', symbols: [] },
          { id: 'default', name: 'Shadow', symbols: [] },
          { id: 'c', symbols: [] },
          'text',
          { id: 'a', name: 'Again', symbols: [] },
          { id: 'd', name: 'No symbols' },
        ],
      }),
    );
    expect(loadLocalLists()).toEqual([
      { id: 'default', name: 'Core', symbols: DEFAULTS },
      { id: 'a', name: 'Ideas', symbols: ['AMD', 'IBM'] },
      { id: 'd', name: 'No symbols', symbols: [] },
    ]);
  });
});

describe('changing the local lists', () => {
  it('creates lists at the end with trimmed names, and refuses bad and taken names', () => {
    const ideas = createLocalList('  Ideas ');
    expect(ideas).toEqual({ id: expect.stringMatching(/^[0-9a-f-]{36}$/), name: 'Ideas', symbols: [] });
    createLocalList('Banks');
    expect(names()).toEqual(['Watchlist', 'Ideas', 'Banks']);
    for (const [name, text] of [
      ['   ', 'Name must be 1 to 40 characters'],
      ['x'.repeat(41), 'Name must be 1 to 40 characters'],
      ['tab\there', 'Name must not contain control characters'],
      ['ideas', 'A list with this name already exists'],
      ['WATCHLIST', 'A list with this name already exists'],
    ]) {
      expect(() => createLocalList(name), name).toThrow(text);
    }
    // Forty characters count as forty, even when each takes two UTF-16 units.
    expect(createLocalList('📈'.repeat(40)).name).toHaveLength(80);
    expect(names()).toHaveLength(4);
  });

  it('keeps at most 50 lists, the default one included', () => {
    for (let i = 1; i < 50; i++) createLocalList(`List ${i}`);
    expect(() => createLocalList('One more')).toThrow('You can have at most 50 lists');
    expect(loadLocalLists()).toHaveLength(50);
  });

  it('renames any list, the default one too, but never onto a name another list has', () => {
    const ideas = createLocalList('Ideas');
    renameLocalList(ideas.id, 'Tech ideas');
    renameLocalList('default', 'Core');
    expect(names()).toEqual(['Core', 'Tech ideas']);
    expect(() => renameLocalList(ideas.id, 'core')).toThrow('A list with this name already exists');
    // A list may keep its own name in another case.
    renameLocalList(ideas.id, 'TECH IDEAS');
    expect(names()).toEqual(['Core', 'TECH IDEAS']);
  });

  it('deletes another list with its symbols, never the default one', () => {
    const ideas = createLocalList('Ideas');
    addLocalListSymbol(ideas.id, 'amd');
    expect(() => deleteLocalList('default')).toThrow('The default list cannot be deleted');
    deleteLocalList(ideas.id);
    expect(loadLocalLists().map((l) => l.id)).toEqual(['default']);
    expect(() => deleteLocalList(ideas.id)).toThrow('This list no longer exists');
  });

  it('adds upper-cased symbols once each and removes them, the default list through its own key', () => {
    const ideas = createLocalList('Ideas');
    expect(addLocalListSymbol(ideas.id, 'amd')).toEqual(['AMD']);
    expect(addLocalListSymbol(ideas.id, 'AMD')).toEqual(['AMD']);
    expect(addLocalListSymbol(ideas.id, 'ibm')).toEqual(['AMD', 'IBM']);
    expect(removeLocalListSymbol(ideas.id, 'amd')).toEqual(['IBM']);
    expect(addLocalListSymbol('default', 'ibm')).toEqual([...DEFAULTS, 'IBM']);
    expect(JSON.parse(localStorage.getItem(WATCHLIST_KEY)!)).toEqual([...DEFAULTS, 'IBM']);
    // The default list's symbols never go under the new key.
    expect(JSON.parse(stored()!)).toEqual({
      defaultName: 'Watchlist',
      lists: [{ id: ideas.id, name: 'Ideas', symbols: ['IBM'] }],
    });
  });

  it('refuses a 501st symbol with the text the service uses', () => {
    const ideas = createLocalList('Ideas');
    const full = Array.from({ length: 500 }, (_, i) => `S${i}`);
    localStorage.setItem(LOCAL_LISTS_KEY, JSON.stringify({ lists: [{ id: ideas.id, name: 'Ideas', symbols: full }] }));
    expect(addLocalListSymbol(ideas.id, 'S1')).toHaveLength(500);
    expect(() => addLocalListSymbol(ideas.id, 'NEW')).toThrow('This list is full');
  });

  it('leaves the stored text as it was when the storage refuses a write', () => {
    const ideas = createLocalList('Ideas');
    const before = stored();
    refuseStorageWrites();
    expect(() => createLocalList('Banks')).toThrow();
    expect(() => renameLocalList(ideas.id, 'Other')).toThrow();
    expect(() => addLocalListSymbol(ideas.id, 'AMD')).toThrow();
    expect(() => deleteLocalList(ideas.id)).toThrow();
    expect(stored()).toBe(before);
  });
});
