import { revealInFolder } from '../native/opener';
import type { ExportState } from './useExport';
import './ExportNotice.css';

/** "Saved to ~/Downloads/NAME" with a way to show the file, or why it was not saved. */
export function ExportNotice({ state }: { state: ExportState }) {
  if (!state) return null;
  if ('failed' in state) {
    return (
      <p class="export-notice export-notice-failed" role="status">
        Export failed: {state.failed}
      </p>
    );
  }
  return (
    <p class="export-notice" role="status">
      <span>Saved to {state.saved.shownPath}</span>
      <button
        type="button"
        class="export-notice-reveal"
        onClick={() => void revealInFolder(state.saved.path).catch(() => {})}
      >
        Show in folder
      </button>
    </p>
  );
}
