// What a watchlist's name and size may be, on this machine as on the service, and the texts
// that say why a name or a symbol was refused.

export const MAX_LIST_NAME_CHARS = 40;
export const MAX_LISTS = 50;
export const MAX_LIST_SYMBOLS = 500;

export const NAME_LENGTH_TEXT = `Name must be 1 to ${MAX_LIST_NAME_CHARS} characters`;
export const NAME_CONTROL_TEXT = 'Name must not contain control characters';
export const NAME_TAKEN_TEXT = 'A list with this name already exists';
export const LIST_FULL_TEXT = 'This list is full';
export const TOO_MANY_LISTS_TEXT = `You can have at most ${MAX_LISTS} lists`;

/** A refused change of the lists, with the text to show. */
export class ListChangeError extends Error {
  override name = 'ListChangeError';
}

/** The name trimmed, or why it cannot name a list. Length counts characters, not UTF-16 units. */
export function checkListName(name: string): { name: string } | { error: string } {
  const trimmed = name.trim();
  const length = [...trimmed].length;
  if (length === 0 || length > MAX_LIST_NAME_CHARS) return { error: NAME_LENGTH_TEXT };
  // eslint-disable-next-line no-control-regex
  if (/[\u0000-\u001f\u007f]/.test(trimmed)) return { error: NAME_CONTROL_TEXT };
  return { name: trimmed };
}

/** Names compare without regard to letter case, as the service compares them. */
export function sameListName(a: string, b: string): boolean {
  return a.toLocaleLowerCase('en-US') === b.toLocaleLowerCase('en-US');
}
