import { revealInFolder } from '../native/opener';
import type { ExportState } from './useExport';
import './ExportNotice.css';

/** "Saved to ~/Downloads/NAME" with a way to show the file, or why it was not saved. */
export function ExportNotice({ state }: { state: ExportState }) {
  if (!state) return null;
  if ('failed' in state) {
    return (
      <p class="export-notice row export-notice-failed text-loss" role="status">
        Export failed: {state.failed}
      </p>
    );
  }
  return (
    <p class="export-notice row" role="status">
      <span>Saved to {state.saved.shownPath}</span>
      <button
        type="button"
        class="export-notice-reveal caps link-text"
        onClick={() => void revealInFolder(state.saved.path).catch(() => {})}
      >
        Show in folder
      </button>
    </p>
  );
}
