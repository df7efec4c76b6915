// Opening addresses in the desktop's default handler (the system browser, the mail
// program). The shell admits http, https, mailto and tel addresses only.
import { invoke } from './bridge';

/** Hands url to the system; rejects with the shell's text when it is refused. */
export function openUrl(url: string): Promise<void> {
  return invoke<void>('opener.open_url', { url });
}

/**
 * Shows a file in the desktop's file manager, selected in its folder. The shell shows only
 * files that saveExport wrote while it runs, given by the path saveExport answered.
 */
export function revealInFolder(path: string): Promise<void> {
  return invoke<void>('opener.reveal_item_in_dir', { path });
}
