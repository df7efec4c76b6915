// CSV exports that the shell writes into the user's download folder. The shell takes
// only the names exportFileName makes, and never writes over a file: a second export of
// the day comes back as "orvane-holdings-2026-12-21 (2).csv".
import { invoke } from './bridge';

export type ExportKind = 'holdings' | 'watchlist';

/** Where an export was written: the absolute path, and the same with "~" for the home folder. */
export interface SavedExport {
  path: string;
  shownPath: string;
}

const twoDigits = (n: number): string => String(n).padStart(2, '0');

/** "orvane-holdings-2026-12-21.csv": the kind and the local calendar date of `on`. */
export function exportFileName(kind: ExportKind, on: Date = new Date()): string {
  const date = `${String(on.getFullYear()).padStart(4, '0')}-${twoDigits(on.getMonth() + 1)}-${twoDigits(on.getDate())}`;
  return `orvane-${kind}-${date}.csv`;
}

/** Writes text (UTF-8) as a new file of the download folder; rejects with the shell's text. */
export async function saveExport(name: string, text: string): Promise<SavedExport> {
  const saved = await invoke<SavedExport>('export.save_csv', { name, text });
  if (typeof saved?.path !== 'string' || typeof saved?.shownPath !== 'string') {
    throw new Error('export.save_csv answered without a path');
  }
  return { path: saved.path, shownPath: saved.shownPath };
}
