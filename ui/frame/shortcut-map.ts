// Every keyboard shortcut of the app, in one table: what the help sheet lists and what the
// frame's key reader follows. A binding is a sequence of key names (as keyName gives them);
// "g" then "w" is ['g', 'w'].
import type { ChartRange } from '../views/quote/chart-ranges';
import { CHART_RANGES } from '../views/quote/chart-ranges';
import type { Route } from './routes';

/** Where a shortcut works: on every screen, or only on the quote page or in the reader. */
export type ShortcutPlace = 'anywhere' | 'quote' | 'reader';

export type ShortcutCommand =
  | { kind: 'commandLine' }
  | { kind: 'help' }
  | { kind: 'route'; route: Route }
  | { kind: 'range'; range: ChartRange }
  | { kind: 'toggleWatchlist' };

export interface Shortcut {
  /** Any one of these key sequences runs the command. */
  bindings: readonly (readonly string[])[];
  place: ShortcutPlace;
  command: ShortcutCommand;
  /** What the help sheet says it does. */
  does: string;
}

const goTo = (key: string, route: Route, screen: string): Shortcut => ({
  bindings: [['g', key]],
  place: 'anywhere',
  command: { kind: 'route', route },
  does: `Go to ${screen}`,
});

export const SHORTCUTS: readonly Shortcut[] = [
  { bindings: [['/'], ['Ctrl+k']], place: 'anywhere', command: { kind: 'commandLine' }, does: 'Open the command line' },
  { bindings: [['?']], place: 'anywhere', command: { kind: 'help' }, does: 'Show keyboard shortcuts' },
  goTo('m', 'home', 'Markets'),
  goTo('n', 'news', 'News'),
  goTo('w', 'watchlist', 'Watchlist'),
  goTo('p', 'portfolio', 'Portfolio'),
  goTo('a', 'alerts', 'Alerts'),
  goTo('s', 'settings', 'Settings'),
  ...CHART_RANGES.map((range, index): Shortcut => ({
    bindings: [[String(index + 1)]],
    place: 'quote',
    command: { kind: 'range', range },
    does: `Chart range ${range.toUpperCase()}`,
  })),
  {
    bindings: [['w']],
    place: 'quote',
    command: { kind: 'toggleWatchlist' },
    does: 'Add to or remove from the watchlist',
  },
  {
    bindings: [['Backspace'], ['Alt+ArrowLeft']],
    place: 'reader',
    command: { kind: 'route', route: 'news' },
    does: 'Back to the news list',
  },
];

/** The places whose shortcuts work while route is current. */
export function placesOf(route: Route): readonly ShortcutPlace[] {
  if (route === 'quote') return ['anywhere', 'quote'];
  if (route === 'newsArticle') return ['anywhere', 'reader'];
  return ['anywhere'];
}
