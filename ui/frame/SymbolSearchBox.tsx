import { useEffect, useRef, useState } from 'preact/hooks';
import { searchSymbols } from '../api/market';
import { useLatest } from '../kit/useLatest';
import type { SearchResult } from '../api/market-types';
import './SymbolSearchBox.css';

export interface SymbolSearchBoxProps {
  onPick: (symbol: string) => void;
}

/** Pause after the last change of the text before it is searched. */
const SEARCH_DELAY_MS = 180;
/** Long enough after a blur for a press on a hit to land before the list goes. */
const CLOSE_DELAY_MS = 120;
const MAX_HITS = 8;

/** The name shown for a hit; a name that is present but empty still wins over the next. */
function hitName(hit: SearchResult): string {
  return hit.shortname ?? hit.longname ?? hit.quoteType ?? '';
}

/** The header's symbol search: searches the typed text after a pause and lists the hits. */
export function SymbolSearchBox({ onPick }: SymbolSearchBoxProps) {
  const [text, setText] = useState('');
  const [results, setResults] = useState<SearchResult[]>([]);
  const [open, setOpen] = useState(false);
  const searchTimer = useRef<ReturnType<typeof setTimeout>>();
  const closeTimer = useRef<ReturnType<typeof setTimeout>>();
  // A new turn on every change of the text: an answer for an older text is dropped, so a
  // late answer can neither replace a newer one nor bring the list back after a pick.
  const latest = useLatest();

  useEffect(
    () => () => {
      clearTimeout(searchTimer.current);
      clearTimeout(closeTimer.current);
    },
    [],
  );

  const changeText = (next: string) => {
    setText(next);
    clearTimeout(searchTimer.current);
    const current = latest.next();
    if (next.trim() === '') {
      setResults([]);
      return;
    }
    searchTimer.current = setTimeout(async () => {
      const hits = await searchSymbols(next);
      if (current()) setResults(hits);
    }, SEARCH_DELAY_MS);
  };

  const pick = (symbol: string) => {
    onPick(symbol);
    changeText('');
  };

  return (
    <div class="symbol-search">
      <input
        class="symbol-search-field"
        type="text"
        placeholder="Search symbol or company…"
        aria-label="Search symbol or company"
        spellcheck={false}
        autocomplete="off"
        value={text}
        onInput={(event) => {
          changeText(event.currentTarget.value);
          setOpen(true);
        }}
        onFocus={() => {
          clearTimeout(closeTimer.current);
          setOpen(true);
        }}
        onBlur={() => {
          clearTimeout(closeTimer.current);
          closeTimer.current = setTimeout(() => setOpen(false), CLOSE_DELAY_MS);
        }}
      />
      {open && results.length > 0 && (
        <ul class="symbol-search-hits" aria-label="Search results">
          {results.slice(0, MAX_HITS).map((hit, index) => (
            <li key={`${index}:${hit.symbol}`}>
              <button type="button" class="symbol-search-hit" tabIndex={-1} onMouseDown={() => pick(hit.symbol)}>
                <span class="symbol-search-hit-symbol">{hit.symbol}</span>
                <span class="symbol-search-hit-name">{hitName(hit)}</span>
                <span class="symbol-search-hit-exchange">{hit.exchange}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
