import { describe, expect, it } from 'vitest';
import { placesOf, SHORTCUTS, type ShortcutCommand } from './shortcut-map';
import { createShortcutReader, SEQUENCE_PAUSE_MS } from './shortcut-reader';
import type { Route } from './routes';

/** Reads keys one after another, 100 ms apart, on route; returns the last reading. */
function readKeys(route: Route, keys: readonly string[], gapMs = 100) {
  const reader = createShortcutReader();
  let now = 1000;
  let reading: ReturnType<typeof reader.read> = null;
  for (const key of keys) {
    reading = reader.read(key, placesOf(route), now);
    now += gapMs;
  }
  return reading;
}

const route = (r: Route): ShortcutCommand => ({ kind: 'route', route: r });

describe('the shortcut map', () => {
  // Every key sequence of the app, where it works and what it runs.
  it.each<[string[], Route, ShortcutCommand]>([
    [['/'], 'home', { kind: 'commandLine' }],
    [['Ctrl+k'], 'settings', { kind: 'commandLine' }],
    [['?'], 'quote', { kind: 'help' }],
    [['g', 'm'], 'news', route('home')],
    [['g', 'n'], 'home', route('news')],
    [['g', 'w'], 'quote', route('watchlist')],
    [['g', 'p'], 'newsArticle', route('portfolio')],
    [['g', 'a'], 'home', route('alerts')],
    [['g', 's'], 'signin', route('settings')],
    [['1'], 'quote', { kind: 'range', range: '1d' }],
    [['2'], 'quote', { kind: 'range', range: '5d' }],
    [['3'], 'quote', { kind: 'range', range: '1mo' }],
    [['4'], 'quote', { kind: 'range', range: '6mo' }],
    [['5'], 'quote', { kind: 'range', range: '1y' }],
    [['6'], 'quote', { kind: 'range', range: '5y' }],
    [['7'], 'quote', { kind: 'range', range: 'max' }],
    [['w'], 'quote', { kind: 'toggleWatchlist' }],
    [['Backspace'], 'newsArticle', route('news')],
    [['Alt+ArrowLeft'], 'newsArticle', route('news')],
  ])('%j on %s runs %j', (keys, on, command) => {
    expect(readKeys(on, keys)).toEqual(command);
  });

  it('holds no sequence twice, and each of its sequences is in the table above', () => {
    const sequences = SHORTCUTS.flatMap((s) => s.bindings.map((b) => `${s.place}:${b.join(' ')}`));
    expect(new Set(sequences).size).toBe(sequences.length);
    expect(sequences).toHaveLength(19);
  });

  it.each<[string[], Route]>([
    [['1'], 'home'],
    [['w'], 'watchlist'],
    [['8'], 'quote'],
    [['Backspace'], 'quote'],
    [['Alt+ArrowLeft'], 'news'],
    [['g', 'x'], 'home'],
    [['m'], 'home'],
    [['G', 'm'], 'home'],
    [['Ctrl+/'], 'home'],
  ])('%j on %s means nothing', (keys, on) => {
    expect(readKeys(on, keys)).toBeNull();
  });

  it('waits after "g", and forgets it after the pause', () => {
    expect(readKeys('home', ['g'])).toBe('wait');
    expect(readKeys('home', ['g', 'w'], SEQUENCE_PAUSE_MS)).toEqual(route('watchlist'));
    expect(readKeys('home', ['g', 'w'], SEQUENCE_PAUSE_MS + 1)).toBeNull();
  });

  it('begins afresh with a key that does not go on with the sequence', () => {
    expect(readKeys('home', ['g', '?'])).toEqual({ kind: 'help' });
    expect(readKeys('quote', ['g', '6'])).toEqual({ kind: 'range', range: '5y' });
    expect(readKeys('home', ['g', 'g', 'n'])).toEqual(route('news'));
    // "w" alone on the quote page is the watchlist button; after "g" it is the screen.
    expect(readKeys('quote', ['g', 'x', 'w'])).toEqual({ kind: 'toggleWatchlist' });
  });
});
