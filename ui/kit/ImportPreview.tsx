import { DataTable, tableClass } from './DataTable';
import './ImportPreview.css';

export interface PreviewRow {
  line: number;
  /** What will be added, one text per column; shown for refused rows too. */
  cells: string[];
  /** Why the row is refused; absent when it will be added. */
  problem?: string;
}

export interface ImportPreviewProps {
  columns: string[];
  rows: readonly PreviewRow[];
  /** A reason the file as a whole cannot be imported. */
  problem?: string;
  /** "Import 3 holdings". */
  confirmLabel: string;
  /** What the last attempt to import failed with. */
  error?: string;
  busy: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

/** An imported file's rows before anything is written: each with what it adds or why not. */
export function ImportPreview({
  columns,
  rows,
  problem,
  confirmLabel,
  error,
  busy,
  onConfirm,
  onCancel,
}: ImportPreviewProps) {
  const accepted = rows.filter((row) => row.problem === undefined).length;
  return (
    <div class="import-preview">
      {problem !== undefined ? (
        <p class="import-preview-problem panel-message text-loss">{problem}</p>
      ) : (
        <DataTable>
          <thead>
            <tr>
              <th class={tableClass.headRight}>Row</th>
              {columns.map((column) => (
                <th key={column} class={tableClass.head}>
                  {column}
                </th>
              ))}
              <th class={tableClass.head}>Result</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => (
              <tr key={row.line} class={tableClass.row}>
                <td class={`${tableClass.numCell} import-preview-line text-muted`}>{row.line}</td>
                {row.cells.map((cell, index) => (
                  <td key={index} class={`${tableClass.cell} num`}>
                    {cell}
                  </td>
                ))}
                <td
                  class={`${tableClass.cell} ${row.problem === undefined ? 'import-preview-ok text-gain' : 'import-preview-refused text-loss'}`}
                >
                  {row.problem ?? 'Will be added'}
                </td>
              </tr>
            ))}
          </tbody>
        </DataTable>
      )}
      <div class="import-preview-actions row">
        {error !== undefined && (
          <p class="import-preview-error text-loss" role="alert">
            {error}
          </p>
        )}
        <button type="button" class="outline-button import-preview-cancel" onClick={onCancel}>
          Cancel
        </button>
        <button
          type="button"
          class="outline-button import-preview-confirm"
          disabled={busy || accepted === 0}
          onClick={onConfirm}
        >
          {confirmLabel}
        </button>
      </div>
    </div>
  );
}
