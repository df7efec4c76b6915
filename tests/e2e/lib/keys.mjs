// Key presses sent to the real window through WebDriver's key actions, as a keyboard makes
// them: each key goes down and up in turn, a chord holds its modifiers around the key.

/** WebDriver's code points for keys that are not characters. */
export const Key = {
  Backspace: '\uE003',
  Tab: '\uE004',
  Enter: '\uE007',
  Shift: '\uE008',
  Control: '\uE009',
  Alt: '\uE00A',
  Escape: '\uE00C',
  ArrowLeft: '\uE012',
  ArrowUp: '\uE013',
  ArrowRight: '\uE014',
  ArrowDown: '\uE015',
};

const SPECIAL = new Set(Object.values(Key));

/** Each argument is a special key (Key.Enter) or a text typed one character after another. */
export async function pressKeys(session, ...keys) {
  const actions = [];
  for (const item of keys) {
    for (const key of SPECIAL.has(item) ? [item] : [...item]) {
      actions.push({ type: 'keyDown', value: key }, { type: 'keyUp', value: key });
    }
  }
  await session.actions([{ type: 'key', id: 'keyboard', actions }]);
  await session.releaseActions();
}

/** Holds the modifiers (Key.Control, Key.Alt, Key.Shift), presses key, lets go in reverse order. */
export async function pressChord(session, modifiers, key) {
  const down = modifiers.map((m) => ({ type: 'keyDown', value: m }));
  const up = modifiers.map((m) => ({ type: 'keyUp', value: m })).reverse();
  const actions = [...down, { type: 'keyDown', value: key }, { type: 'keyUp', value: key }, ...up];
  await session.actions([{ type: 'key', id: 'keyboard', actions }]);
  await session.releaseActions();
}
