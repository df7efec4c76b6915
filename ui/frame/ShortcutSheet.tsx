import { Fragment } from 'preact';
import { KeyCaps } from '../kit/KeyCaps';
import { keyCaps } from './key-names';
import { SHORTCUTS, type Shortcut, type ShortcutPlace } from './shortcut-map';
import { Overlay } from './Overlay';
import './ShortcutSheet.css';

export interface ShortcutSheetProps {
  onClose: () => void;
}

const PLACES: ReadonlyArray<[ShortcutPlace, string]> = [
  ['anywhere', 'Anywhere'],
  ['quote', 'Quote page'],
  ['reader', 'Article reader'],
];

/** The keys of the command line itself, which it reads while it has the focus. */
const COMMAND_LINE_KEYS: ReadonlyArray<[string, string]> = [
  ['ArrowDown', 'Highlight the next entry'],
  ['ArrowUp', 'Highlight the previous entry'],
  ['Enter', 'Open the highlighted entry, or the symbol typed'],
  ['Escape', 'Close, back to where you were'],
];

function Keys({ binding }: { binding: readonly string[] }) {
  return (
    <span class="shortcut-keys row">
      {binding.map((key, index) => (
        <Fragment key={index}>
          {index > 0 && <span class="shortcut-then neutral-secondary">then</span>}
          <KeyCaps caps={keyCaps(key)} />
        </Fragment>
      ))}
    </span>
  );
}

function Row({ bindings, does }: Pick<Shortcut, 'bindings' | 'does'>) {
  return (
    <div class="shortcut-row row-between">
      <dt class="shortcut-bindings row">
        {bindings.map((binding, index) => (
          <Fragment key={index}>
            {index > 0 && <span class="shortcut-or neutral-secondary">or</span>}
            <Keys binding={binding} />
          </Fragment>
        ))}
      </dt>
      <dd class="shortcut-does">{does}</dd>
    </div>
  );
}

/** Every shortcut of the shortcut map, by where it works, and the command line's own keys. */
export function ShortcutSheet({ onClose }: ShortcutSheetProps) {
  return (
    <Overlay label="Keyboard shortcuts" class="shortcut-sheet" onClose={onClose}>
      <div class="shortcut-sheet-head row-between">
        <h2 class="shortcut-sheet-title">Keyboard shortcuts</h2>
        <button
          type="button"
          class="shortcut-sheet-close neutral-secondary quiet-button neutral-hover"
          aria-label="Close"
          onClick={onClose}
        >
          ×
        </button>
      </div>
      <p class="shortcut-sheet-note neutral-secondary">
        Shortcuts wait while you type in a field; Esc always closes this sheet.
      </p>
      <div class="shortcut-sheet-groups">
        {PLACES.map(([place, title]) => (
          <section key={place} class="shortcut-group" aria-label={title}>
            <h3 class="shortcut-group-title caps neutral-secondary">{title}</h3>
            <dl>
              {SHORTCUTS.filter((s) => s.place === place).map((s) => (
                <Row key={s.does} bindings={s.bindings} does={s.does} />
              ))}
            </dl>
          </section>
        ))}
        <section class="shortcut-group" aria-label="Command line">
          <h3 class="shortcut-group-title caps neutral-secondary">Command line</h3>
          <dl>
            {COMMAND_LINE_KEYS.map(([key, does]) => (
              <Row key={key} bindings={[[key]]} does={does} />
            ))}
          </dl>
        </section>
      </div>
    </Overlay>
  );
}
