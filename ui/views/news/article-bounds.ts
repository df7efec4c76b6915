// Bounds on what the reader lays out. Sanitising and laying out foreign markup grows faster
// than its size (deeply nested or very many elements can hold the page for seconds), so a
// body over these bounds is not rendered at all: the reader offers the publisher's page.
// The service cuts what it extracts well below them; they guard against any other source.

/** Characters of markup. */
export const MAX_BODY_CHARS = 1024 * 1024;
/** Tags, opening and closing: about five thousand elements. */
export const MAX_BODY_TAGS = 10_000;
/** Characters of a title or a publisher's name shown before the ellipsis. */
export const MAX_TITLE_CHARS = 300;
export const MAX_PUBLISHER_CHARS = 80;

const TAG_START = /^[a-zA-Z/!]$/;

/** Whether the markup is small enough to sanitise and lay out; one pass, no parsing. */
export function bodyWithinBounds(html: string): boolean {
  if (html.length > MAX_BODY_CHARS) return false;
  let tags = 0;
  for (let at = html.indexOf('<'); at !== -1; at = html.indexOf('<', at + 1)) {
    // A tag starts with a letter, "/" or "!"; any other "<" is text.
    if (TAG_START.test(html.charAt(at + 1)) && ++tags > MAX_BODY_TAGS) return false;
  }
  return true;
}

/** The text cut to max characters (code points) with an ellipsis when longer. */
export function clipText(text: string, max: number): string {
  if (text.length <= max) return text;
  const points = Array.from(text);
  return points.length <= max ? text : points.slice(0, max - 1).join('') + '…';
}
