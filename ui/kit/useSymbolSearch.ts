// The symbol search behind the header's two ways in, the search box and the command line:
// the text is searched after a pause in typing, and an answer for a text that has changed
// since is dropped, so a late answer can neither replace a newer one nor bring a list back.
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { searchSymbols } from '../api/market';
import type { SearchResult } from '../api/market-types';
import { useLatest } from './useLatest';

/** Pause after the last change of the text before it is searched. */
export const SEARCH_DELAY_MS = 180;
/** Hits listed at most, in the order of the answer. */
export const MAX_HITS = 8;

/** The name shown for a hit; a name that is present but empty still wins over the next. */
export function hitName(hit: SearchResult): string {
  return hit.shortname ?? hit.longname ?? hit.quoteType ?? '';
}

export interface SymbolSearch {
  /** The last answer for the current text; empty for a blank text. */
  results: SearchResult[];
  /** Called on every change of the text: a blank text empties the results at once. */
  search: (text: string) => void;
}

export function useSymbolSearch(): SymbolSearch {
  const [results, setResults] = useState<SearchResult[]>([]);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  // A new turn on every change of the text: an answer for an older text is dropped.
  const latest = useLatest();

  useEffect(() => () => clearTimeout(timer.current), []);

  const search = useCallback(
    (text: string) => {
      clearTimeout(timer.current);
      const current = latest.next();
      if (text.trim() === '') {
        setResults([]);
        return;
      }
      timer.current = setTimeout(async () => {
        const hits = await searchSymbols(text);
        if (current()) setResults(hits);
      }, SEARCH_DELAY_MS);
    },
    [latest],
  );

  return { results, search };
}
