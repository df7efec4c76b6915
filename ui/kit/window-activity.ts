// Marks the document while the window is hidden or has lost the focus, so that decorative
// animations can stop: on software rendering every animated frame costs real CPU, and a
// window behind others or minimised shows nobody anything.
export const INACTIVE_CLASS = 'window-inactive';

/** Follows the window's visibility and focus until the returned function is called. */
export function followWindowActivity(doc: Document = document, win: Window = window): () => void {
  const update = () => {
    const active = doc.visibilityState === 'visible' && doc.hasFocus();
    doc.documentElement.classList.toggle(INACTIVE_CLASS, !active);
  };
  const events: Array<[EventTarget, string]> = [
    [doc, 'visibilitychange'],
    [win, 'focus'],
    [win, 'blur'],
  ];
  for (const [target, name] of events) target.addEventListener(name, update);
  update();
  return () => {
    for (const [target, name] of events) target.removeEventListener(name, update);
  };
}
