// Saving a file the user exported and showing it in the desktop's file manager. The shell
// writes into the user's download folder and tells where, as a path and as a shorter path
// to show (with ~ for the home folder).
import { invoke } from './bridge';

export interface SavedExport {
  path: string;
  shownPath: string;
}

/** Writes text (UTF-8) under name; rejects with the shell's text when it cannot. */
export function saveExport(name: string, text: string): Promise<SavedExport> {
  return invoke<SavedExport>('files.save_export', { name, text });
}

/** Opens the folder holding path with the file selected, where the file manager can. */
export function revealInFolder(path: string): Promise<void> {
  return invoke<void>('files.reveal_in_folder', { path });
}
