import type { JSX } from 'preact';
import { useRef, useState } from 'preact/hooks';
import { updateHolding } from '../../api/account';
import { displayMessage } from '../../api/request';
import { tableClass } from '../../kit/DataTable';
import { readPosition } from './holding-input';
import type { PortfolioRow } from './portfolio-rows';

export interface HoldingEditRowProps {
  row: PortfolioRow;
  /** Called once the service took the change. */
  onSaved: () => void;
  onCancel: () => void;
}

const texts = (row: PortfolioRow) => ({
  shares: String(row.shares),
  cost: String(row.costBasis),
  date: (row.purchasedAt ?? '').slice(0, 10),
  notes: row.notes ?? '',
});

/** A holding's row as inputs for shares, cost per share, purchase day and notes. */
export function HoldingEditRow({ row, onSaved, onCancel }: HoldingEditRowProps) {
  const [edited, setEdited] = useState(() => texts(row));
  const [error, setError] = useState<string | undefined>(undefined);
  const [saving, setSaving] = useState(false);
  const inFlight = useRef(false);

  const edit = (name: keyof typeof edited) => (event: JSX.TargetedEvent<HTMLInputElement>) => {
    const value = event.currentTarget.value;
    setEdited((previous) => ({ ...previous, [name]: value }));
  };

  const save = async () => {
    if (inFlight.current) return;
    setError(undefined);
    const read = readPosition(edited);
    if ('error' in read) {
      setError(read.error);
      return;
    }
    inFlight.current = true;
    setSaving(true);
    try {
      await updateHolding(row.id, read);
      onSaved();
    } catch (failure) {
      setError(displayMessage(failure) ?? 'Failed to save holding');
    } finally {
      inFlight.current = false;
      setSaving(false);
    }
  };

  const keys = (event: KeyboardEvent) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      void save();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      onCancel();
    }
  };

  const input = (name: keyof typeof edited, label: string, extra: JSX.InputHTMLAttributes<HTMLInputElement> = {}) => (
    <input
      class="holdings-edit-input num"
      aria-label={`${label} of ${row.symbol}`}
      value={edited[name]}
      onInput={edit(name)}
      onKeyDown={keys}
      {...extra}
    />
  );

  return (
    <tr class={`${tableClass.row} holdings-editing`}>
      <td class={tableClass.cell}>
        <span class="holdings-symbol symbol-link num">{row.symbol}</span>
      </td>
      <td class={tableClass.numCell}>{input('shares', 'Shares', { inputMode: 'decimal', autoFocus: true })}</td>
      <td class={tableClass.numCell}>{input('date', 'Purchase date', { type: 'date' })}</td>
      <td class={tableClass.numCell}>{input('cost', 'Cost per share', { inputMode: 'decimal' })}</td>
      <td class={tableClass.cell} colSpan={5}>
        <div class="holdings-edit-notes row">
          {input('notes', 'Notes', { placeholder: 'Notes' })}
          {error !== undefined && (
            <span class="holdings-edit-error text-loss" role="alert">
              {error}
            </span>
          )}
        </div>
      </td>
      <td class={`${tableClass.numCell} holdings-actions-column`}>
        <button
          type="button"
          class="holdings-edit-save caps text-secondary quiet-button"
          disabled={saving}
          onClick={() => void save()}
        >
          Save
        </button>
        <button type="button" class="holdings-edit-cancel caps text-secondary quiet-button" onClick={onCancel}>
          Cancel
        </button>
      </td>
    </tr>
  );
}
