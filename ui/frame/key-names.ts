// Key presses as the shortcut map names them, and the fields in which typing is text.

const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'OS']);

/**
 * The name of a key press: the key itself ("g", "?", "Backspace"), with "Ctrl+" and "Alt+"
 * before it when those are held (Meta counts as Ctrl, for the Command key). Shift is part
 * of the character it makes ("?", "G"), so it is not named. A modifier alone has no name.
 */
export function keyName(event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey'>): string | null {
  const { key } = event;
  if (key === undefined || key === '' || MODIFIERS.has(key)) return null;
  const ctrl = event.ctrlKey || event.metaKey;
  let name = (ctrl || event.altKey) && key.length === 1 ? key.toLowerCase() : key;
  if (event.altKey) name = `Alt+${name}`;
  if (ctrl) name = `Ctrl+${name}`;
  return name;
}

/** Input types that take no typed text, so keys pressed on them may be shortcuts. */
const NON_TEXT_INPUTS = new Set(['button', 'checkbox', 'color', 'file', 'image', 'radio', 'range', 'reset', 'submit']);

/** Whether keys pressed with target focused go into a text (a field, a list box, an editor). */
export function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  if (target instanceof HTMLInputElement) return !NON_TEXT_INPUTS.has(target.type);
  return target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement;
}

/**
 * How a key name is written for a person, one cap per key of a chord: a letter pressed
 * alone as it is typed ("g"), a letter in a chord as printed on the key ("Ctrl" "K").
 */
export function keyCaps(name: string): string[] {
  const parts = name.split('+');
  return parts.map((part) => KEY_CAPS[part] ?? (parts.length > 1 && part.length === 1 ? part.toUpperCase() : part));
}

const KEY_CAPS: Record<string, string> = {
  ArrowLeft: '←',
  ArrowRight: '→',
  ArrowUp: '↑',
  ArrowDown: '↓',
  Enter: '↵',
  Escape: 'Esc',
};
