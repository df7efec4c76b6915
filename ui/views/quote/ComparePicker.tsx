// The picker of a symbol to compare with: the three US indices first, then a text field that
// searches as the header's search box does (after a pause, eight hits at most).
import { useEffect, useRef, useState } from 'preact/hooks';
import { hitName, MAX_HITS, useSymbolSearch } from '../../kit/useSymbolSearch';
import './ComparePicker.css';

export const COMPARE_PRESETS = [
  { symbol: '^GSPC', name: 'S&P 500' },
  { symbol: '^IXIC', name: 'Nasdaq' },
  { symbol: '^DJI', name: 'Dow Jones' },
] as const;

export interface ComparePickerProps {
  /** Symbols already on the chart; they are not offered again. */
  shown: readonly string[];
  onPick: (symbol: string) => void;
  onClose: () => void;
}

export function ComparePicker({ shown, onPick, onClose }: ComparePickerProps) {
  const [text, setText] = useState('');
  const { results, search } = useSymbolSearch();
  const hits = results.slice(0, MAX_HITS);
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => field.current?.focus(), []);

  const changeText = (next: string) => {
    setText(next);
    search(next);
  };

  const offered = (symbol: string) => !shown.includes(symbol.toUpperCase());
  const entry = (symbol: string, name: string | null | undefined) => (
    <li key={symbol}>
      <button type="button" class="compare-picker-entry neutral-hover" onClick={() => onPick(symbol.toUpperCase())}>
        <span class="compare-picker-symbol num">{symbol}</span>
        <span class="compare-picker-name truncate text-secondary">{name}</span>
      </button>
    </li>
  );

  return (
    <div
      class="compare-picker drop-down neutral-popup"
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
          {hits.filter((hit) => offered(hit.symbol)).map((hit) => entry(hit.symbol, hitName(hit)))}
        </ul>
      )}
    </div>
  );
}
