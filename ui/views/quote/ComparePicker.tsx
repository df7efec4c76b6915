// The picker of a symbol to compare with: the three US indices first, then a text field that
// searches as the header's search box does (after a pause, eight hits at most).
import { useEffect, useRef, useState } from 'preact/hooks';
import { searchSymbols } from '../../api/market';
import type { SearchResult } from '../../api/market-types';
import { useLatest } from '../../kit/useLatest';
import './ComparePicker.css';

export const COMPARE_PRESETS = [
  { symbol: '^GSPC', name: 'S&P 500' },
  { symbol: '^IXIC', name: 'Nasdaq' },
  { symbol: '^DJI', name: 'Dow Jones' },
] as const;

const SEARCH_DELAY_MS = 180;
const MAX_HITS = 8;

export interface ComparePickerProps {
  /** Symbols already on the chart; they are not offered again. */
  shown: readonly string[];
  onPick: (symbol: string) => void;
  onClose: () => void;
}

export function ComparePicker({ shown, onPick, onClose }: ComparePickerProps) {
  const [text, setText] = useState('');
  const [hits, setHits] = useState<SearchResult[]>([]);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  // An answer for an older text is dropped.
  const latest = useLatest();
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    field.current?.focus();
    return () => {
      clearTimeout(timer.current);
    };
  }, []);

  const changeText = (next: string) => {
    setText(next);
    clearTimeout(timer.current);
    const current = latest.next();
    if (next.trim() === '') {
      setHits([]);
      return;
    }
    timer.current = setTimeout(async () => {
      const found = await searchSymbols(next);
      if (current()) setHits(found.slice(0, MAX_HITS));
    }, SEARCH_DELAY_MS);
  };

  const offered = (symbol: string) => !shown.includes(symbol.toUpperCase());
  const entry = (symbol: string, name: string | null | undefined) => (
    <li key={symbol}>
      <button type="button" class="compare-picker-entry" onClick={() => onPick(symbol.toUpperCase())}>
        <span class="compare-picker-symbol num">{symbol}</span>
        <span class="compare-picker-name">{name}</span>
      </button>
    </li>
  );

  return (
    <div
      class="compare-picker"
      role="dialog"
      aria-label="Compare with"
      onKeyDown={(event) => {
        if (event.key === 'Escape') onClose();
      }}
    >
      <ul class="compare-picker-list" aria-label="Indices">
        {COMPARE_PRESETS.filter((preset) => offered(preset.symbol)).map((preset) => entry(preset.symbol, preset.name))}
      </ul>
      <input
        ref={field}
        class="compare-picker-field"
        type="text"
        placeholder="Symbol or company…"
        aria-label="Compare with symbol or company"
        spellcheck={false}
        autocomplete="off"
        value={text}
        onInput={(event) => changeText(event.currentTarget.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && hits.length > 0 && offered(hits[0].symbol)) onPick(hits[0].symbol.toUpperCase());
        }}
      />
      {hits.length > 0 && (
        <ul class="compare-picker-list" aria-label="Search results">
          {hits
            .filter((hit) => offered(hit.symbol))
            .map((hit) => entry(hit.symbol, hit.shortname ?? hit.longname ?? hit.quoteType))}
        </ul>
      )}
    </div>
  );
}
