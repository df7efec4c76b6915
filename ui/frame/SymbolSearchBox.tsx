import { useEffect, useRef, useState } from 'preact/hooks';
import { hitName, MAX_HITS, useSymbolSearch } from '../kit/useSymbolSearch';
import './SymbolSearchBox.css';

export interface SymbolSearchBoxProps {
  onPick: (symbol: string) => void;
}

/** Long enough after a blur for a press on a hit to land before the list goes. */
const CLOSE_DELAY_MS = 120;

/** The header's symbol search: searches the typed text after a pause and lists the hits. */
export function SymbolSearchBox({ onPick }: SymbolSearchBoxProps) {
  const [text, setText] = useState('');
  const { results, search } = useSymbolSearch();
  const [open, setOpen] = useState(false);
  const closeTimer = useRef<ReturnType<typeof setTimeout>>();

  useEffect(() => () => clearTimeout(closeTimer.current), []);

  // A late answer never brings the list back after a pick: the text changed since it was asked.
  const changeText = (next: string) => {
    setText(next);
    search(next);
  };

  const pick = (symbol: string) => {
    onPick(symbol);
    changeText('');
  };

  return (
    <div class="symbol-search">
      <input
        class="symbol-search-field neutral-field"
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
        <ul class="symbol-search-hits neutral-popup" aria-label="Search results">
          {results.slice(0, MAX_HITS).map((hit, index) => (
            <li key={`${index}:${hit.symbol}`}>
              <button
                type="button"
                class="symbol-search-hit row-between neutral-hover"
                tabIndex={-1}
                onMouseDown={() => pick(hit.symbol)}
              >
                <span class="symbol-search-hit-symbol">{hit.symbol}</span>
                <span class="symbol-search-hit-name truncate">{hitName(hit)}</span>
                <span class="symbol-search-hit-exchange">{hit.exchange}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
