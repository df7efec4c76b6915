// Follows key presses through the shortcut map: a key either runs a command, starts or goes
// on with a sequence ("g" waits for its second key), or means nothing.
import { SHORTCUTS, type Shortcut, type ShortcutCommand, type ShortcutPlace } from './shortcut-map';

/** The longest wait for the next key of a sequence. */
export const SEQUENCE_PAUSE_MS = 1500;

/** A command to run, 'wait' for the next key of a sequence, or null for a key that means nothing. */
export type KeyReading = ShortcutCommand | 'wait' | null;

export interface ShortcutReader {
  /** Reads one key press (a key name), made at `now` (ms), where only `places` apply. */
  read(key: string, places: readonly ShortcutPlace[], now: number): KeyReading;
}

export function createShortcutReader(map: readonly Shortcut[] = SHORTCUTS): ShortcutReader {
  let pending: { keys: string[]; at: number } | null = null;

  const match = (keys: readonly string[], places: readonly ShortcutPlace[]): KeyReading => {
    let longer = false;
    for (const shortcut of map) {
      if (!places.includes(shortcut.place)) continue;
      for (const binding of shortcut.bindings) {
        if (!keys.every((key, i) => binding[i] === key)) continue;
        if (binding.length === keys.length) return shortcut.command;
        longer = true;
      }
    }
    return longer ? 'wait' : null;
  };

  return {
    read(key, places, now) {
      const earlier = pending !== null && now - pending.at <= SEQUENCE_PAUSE_MS ? pending.keys : [];
      pending = null;
      // A key that does not go on with the sequence begins afresh ("g" then "?" shows the help).
      for (const keys of earlier.length > 0 ? [[...earlier, key], [key]] : [[key]]) {
        const reading = match(keys, places);
        if (reading === 'wait') pending = { keys, at: now };
        if (reading !== null) return reading;
      }
      return null;
    },
  };
}
