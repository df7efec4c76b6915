// Saving an export through the shell, and what the screen then says about it.
import { useState } from 'preact/hooks';
import { saveExport, type SavedExport } from '../native/exports';
import { useLatest } from './useLatest';

export type ExportState = { saved: SavedExport } | { failed: string } | undefined;

export function useExport(): { state: ExportState; save: (name: string, text: string) => void } {
  const [state, setState] = useState<ExportState>(undefined);
  const latest = useLatest();
  const save = (name: string, text: string) => {
    const current = latest.next();
    saveExport(name, text).then(
      (saved) => current() && setState({ saved }),
      (failure: unknown) =>
        current() && setState({ failed: failure instanceof Error ? failure.message : 'Export failed' }),
    );
  };
  return { state, save };
}
