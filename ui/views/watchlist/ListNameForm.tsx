import { useId, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { MAX_LIST_NAME_CHARS } from '../../api/list-names';
import './ListNameForm.css';

export interface ListNameFormProps {
  /** The name the field starts with. */
  initial?: string;
  submitLabel: string;
  /** Yields the text of a failure, shown under the field, or undefined once done. */
  onSubmit: (name: string) => Promise<string | undefined>;
  onCancel: () => void;
}

/** A name field in the line: Enter submits, Escape cancels, a refusal is shown beside it. */
export function ListNameForm({ initial = '', submitLabel, onSubmit, onCancel }: ListNameFormProps) {
  const [name, setName] = useState(initial);
  const [error, setError] = useState<string | undefined>(undefined);
  const [busy, setBusy] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  const alive = useRef(true);
  const errorId = useId();
  useLayoutEffect(() => {
    field.current?.focus();
    field.current?.select();
    return () => void (alive.current = false);
  }, []);

  const submit = async (event: Event) => {
    event.preventDefault();
    if (busy) return;
    setBusy(true);
    const failure = await onSubmit(name);
    // Done: the caller has closed the form.
    if (!alive.current) return;
    setBusy(false);
    setError(failure);
    if (failure !== undefined) field.current?.focus();
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    event.stopPropagation();
    onCancel();
  };

  return (
    <form class="list-name-form row" onSubmit={(event) => void submit(event)} onKeyDown={onKeyDown}>
      <input
        ref={field}
        class="list-name-field text-field"
        aria-label="List name"
        placeholder="List name"
        value={name}
        // Room for a few more than allowed, so that a longer name is refused with its reason.
        maxLength={MAX_LIST_NAME_CHARS * 2}
        aria-invalid={error !== undefined}
        aria-describedby={error !== undefined ? errorId : undefined}
        onInput={(event) => setName(event.currentTarget.value)}
      />
      <button type="submit" class="list-name-submit caps quiet-button text-secondary" disabled={busy}>
        {submitLabel}
      </button>
      <button type="button" class="list-name-cancel caps quiet-button text-secondary" onClick={onCancel}>
        Cancel
      </button>
      {error !== undefined && (
        <p id={errorId} class="list-name-error text-loss" role="alert">
          {error}
        </p>
      )}
    </form>
  );
}
