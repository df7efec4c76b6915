// The frame's keyboard shortcuts: one listener on the document that reads key presses made
// outside text fields through the shortcut map and hands each command to run.
import { useEffect, useRef } from 'preact/hooks';
import { isTextField, keyName } from './key-names';
import { placesOf, type ShortcutCommand } from './shortcut-map';
import { createShortcutReader } from './shortcut-reader';
import type { Route } from './routes';

/**
 * Runs the command of each shortcut pressed while `route` is current. While `enabled` is
 * off (a dialog has the keyboard) no key is read.
 */
export function useShortcuts(route: Route, enabled: boolean, run: (command: ShortcutCommand) => void): void {
  const latest = useRef({ route, enabled, run });
  latest.current = { route, enabled, run };

  useEffect(() => {
    const reader = createShortcutReader();
    const onKeyDown = (event: KeyboardEvent) => {
      const { route, enabled, run } = latest.current;
      if (!enabled || event.defaultPrevented || event.repeat || event.isComposing) return;
      if (isTextField(event.target)) return;
      const key = keyName(event);
      if (key === null) return;
      const reading = reader.read(key, placesOf(route), Date.now());
      if (reading === null) return;
      event.preventDefault();
      if (reading !== 'wait') run(reading);
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, []);
}
