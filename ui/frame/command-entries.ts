// What the command line lists for a text: the symbol hits of the search, then the screens
// whose name starts with the text; and what Enter opens when no entry is highlighted.
import type { SearchResult } from '../api/market-types';
import { MAIN_NAV, MORE_NAV, type Route } from './routes';
import { hitName, MAX_HITS } from '../kit/useSymbolSearch';

export type CommandEntry =
  | { kind: 'symbol'; key: string; symbol: string; name: string; exchange: string }
  | { kind: 'screen'; key: string; route: Route; label: string; hint: string };

const SCREENS = [...MAIN_NAV, ...MORE_NAV];

/** Letters and digits, an optional index caret, and one suffix part: AAPL, BRK-B, VOD.L, ^GSPC, EURUSD=X. */
const SYMBOL_FORM = /^\^?[A-Za-z0-9]{1,6}(?:[.=-][A-Za-z0-9]{1,4})?$/;

export function looksLikeSymbol(text: string): boolean {
  return SYMBOL_FORM.test(text.trim());
}

export function commandEntries(text: string, hits: readonly SearchResult[]): CommandEntry[] {
  const seen = new Map<string, number>();
  const symbols = hits.slice(0, MAX_HITS).map((hit): CommandEntry => {
    // An answer may list a symbol twice; the count keeps each entry's key its own.
    const repeat = seen.get(hit.symbol) ?? 0;
    seen.set(hit.symbol, repeat + 1);
    return {
      kind: 'symbol',
      key: `symbol:${hit.symbol}:${repeat}`,
      symbol: hit.symbol,
      name: hitName(hit),
      exchange: hit.exchange ?? '',
    };
  });
  const start = text.trim().toLowerCase();
  const screens = SCREENS.filter((s) => s.label.toLowerCase().startsWith(start)).map((s): CommandEntry => ({
    kind: 'screen',
    key: `screen:${s.route}`,
    route: s.route,
    label: s.label,
    hint: s.hint,
  }));
  return [...symbols, ...screens];
}

/**
 * What Enter opens with nothing highlighted: a screen whose name the text begins (listed,
 * so the person sees it), else the symbol the text spells, upper-cased, without waiting for
 * the search; nothing for a blank text or one that is neither.
 */
export function directEntry(text: string, entries: readonly CommandEntry[]): CommandEntry | undefined {
  const typed = text.trim();
  if (typed === '') return undefined;
  const screen = entries.find((e) => e.kind === 'screen');
  if (screen) return screen;
  if (!looksLikeSymbol(typed)) return undefined;
  const symbol = typed.toUpperCase();
  return { kind: 'symbol', key: `direct:${symbol}`, symbol, name: '', exchange: '' };
}
