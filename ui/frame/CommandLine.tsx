import { useMemo, useState } from 'preact/hooks';
import { classNames } from '../kit/class-names';
import { KeyCaps } from '../kit/KeyCaps';
import { commandEntries, directEntry, type CommandEntry } from './command-entries';
import { Overlay } from './Overlay';
import type { Route } from './routes';
import { useSymbolSearch } from '../kit/useSymbolSearch';
import './CommandLine.css';

export interface CommandLineProps {
  onPickSymbol: (symbol: string) => void;
  onRoute: (route: Route) => void;
  onClose: () => void;
}

const LIST_ID = 'command-line-list';
const optionId = (index: number) => `command-line-option-${index}`;

/**
 * The keyboard's way to any symbol or screen: the typed text is searched as in the header's
 * search box, the hits and the matching screens are listed, the arrow keys move a highlight
 * through them (round from the last to the first) and Enter opens the highlighted one.
 */
export function CommandLine({ onPickSymbol, onRoute, onClose }: CommandLineProps) {
  const [text, setText] = useState('');
  const { results, search } = useSymbolSearch();
  // Held by key, so an answer that arrives later does not move the highlight to another entry.
  const [highlightKey, setHighlightKey] = useState<string | null>(null);
  const entries = useMemo(() => commandEntries(text, results), [text, results]);
  const highlighted = entries.findIndex((e) => e.key === highlightKey);
  const target = highlighted >= 0 ? entries[highlighted] : directEntry(text, entries);

  const open = (entry: CommandEntry) => {
    onClose();
    if (entry.kind === 'symbol') onPickSymbol(entry.symbol);
    else onRoute(entry.route);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      if (entries.length === 0) return;
      const step = event.key === 'ArrowDown' ? 1 : -1;
      const from = highlighted < 0 ? (step > 0 ? -1 : entries.length) : highlighted;
      setHighlightKey(entries[(from + step + entries.length) % entries.length].key);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      if (target) open(target);
    }
  };

  const option = (entry: CommandEntry) => {
    const index = entries.indexOf(entry);
    return (
      <div
        key={entry.key}
        id={optionId(index)}
        role="option"
        aria-selected={index === highlighted}
        class={classNames(
          'command-line-option row neutral-hover',
          index === highlighted && 'command-line-option-highlighted',
        )}
        // Keeps the focus in the field, so the keys still work after a press.
        onMouseDown={(event) => event.preventDefault()}
        onClick={() => open(entry)}
      >
        {entry.kind === 'symbol' ? (
          <>
            <span class="command-line-symbol">{entry.symbol}</span>
            <span class="command-line-name truncate neutral-secondary">{entry.name}</span>
            <span class="command-line-exchange neutral-secondary">{entry.exchange}</span>
          </>
        ) : (
          <>
            <span class="command-line-screen">{entry.label}</span>
            <span class="command-line-hint truncate caps neutral-secondary">{entry.hint}</span>
          </>
        )}
      </div>
    );
  };
  const group = (caption: string, members: CommandEntry[]) =>
    members.length > 0 && (
      <div role="group" aria-label={caption}>
        <div class="command-line-caption caps neutral-secondary" aria-hidden="true">
          {caption}
        </div>
        {members.map(option)}
      </div>
    );

  return (
    <Overlay label="Command line" class="command-line" onClose={onClose}>
      <input
        class="command-line-field"
        type="text"
        role="combobox"
        aria-label="Symbol, company or screen"
        aria-expanded={entries.length > 0}
        aria-controls={LIST_ID}
        aria-autocomplete="list"
        aria-activedescendant={highlighted >= 0 ? optionId(highlighted) : undefined}
        placeholder="Symbol, company or screen…"
        spellcheck={false}
        autocomplete="off"
        value={text}
        onInput={(event) => {
          const next = event.currentTarget.value;
          setText(next);
          setHighlightKey(null);
          search(next);
        }}
        onKeyDown={onKeyDown}
      />
      <div id={LIST_ID} role="listbox" aria-label="Symbols and screens" class="command-line-list">
        {group(
          'Symbols',
          entries.filter((e) => e.kind === 'symbol'),
        )}
        {group(
          'Screens',
          entries.filter((e) => e.kind === 'screen'),
        )}
      </div>
      <div class="command-line-footer neutral-secondary">
        <span class="command-line-keys row">
          <KeyCaps caps={['↑']} />
          <KeyCaps caps={['↓']} /> move <KeyCaps caps={['↵']} /> open <KeyCaps caps={['Esc']} /> close
        </span>
        {target && (
          <span class="command-line-target row">
            <KeyCaps caps={['↵']} /> {target.kind === 'symbol' ? `${target.symbol} quote` : target.label}
          </span>
        )}
      </div>
    </Overlay>
  );
}
