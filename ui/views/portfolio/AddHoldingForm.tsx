import type { JSX } from 'preact';
import { useRef, useState } from 'preact/hooks';
import { addHolding } from '../../api/account';
import { symbolKnown } from '../../api/market';
import { displayMessage } from '../../api/request';
import { todayLocal } from '../../kit/format';
import { readHolding, type HoldingTexts } from './holding-input';
import './AddHoldingForm.css';

export interface AddHoldingFormProps {
  /** Called after a holding was added; not waited for. */
  onAdded: () => void;
}

/** Symbol, shares, cost per share, purchase day and notes; sends one holding per submission. */
export function AddHoldingForm({ onAdded }: AddHoldingFormProps) {
  const [texts, setTexts] = useState<HoldingTexts>(() => ({
    symbol: '',
    shares: '',
    cost: '',
    date: todayLocal(),
    notes: '',
  }));
  const [submitting, setSubmitting] = useState(false);
  const [error, setError] = useState<string | undefined>(undefined);
  // Guards against a second submission before the first one's state is drawn.
  const inFlight = useRef(false);

  const edit = (name: keyof HoldingTexts) => (event: JSX.TargetedEvent<HTMLInputElement>) => {
    const value = event.currentTarget.value;
    setTexts((previous) => ({ ...previous, [name]: value }));
  };

  const submit = async (event: Event) => {
    event.preventDefault();
    if (inFlight.current) return;
    setError(undefined);
    const read = readHolding(texts);
    if ('error' in read) {
      setError(read.error);
      return;
    }
    inFlight.current = true;
    setSubmitting(true);
    try {
      // Only a service that says it has no such symbol stops the add; one out of reach does not.
      if ((await symbolKnown(read.holding.symbol)) === false) {
        setError(`No quote for ${read.holding.symbol}`);
        return;
      }
      await addHolding(read.holding);
      setTexts((previous) => ({ symbol: '', shares: '', cost: '', date: previous.date, notes: '' }));
      onAdded();
    } catch (failure) {
      setError(displayMessage(failure) ?? 'Failed to add holding');
    } finally {
      inFlight.current = false;
      setSubmitting(false);
    }
  };

  return (
    <form class="add-holding-form" onSubmit={submit} noValidate>
      <Field label="Symbol">
        <input
          class="add-holding-input text-field num"
          value={texts.symbol}
          placeholder="AAPL"
          onInput={edit('symbol')}
        />
      </Field>
      <Field label="Shares">
        <input
          class="add-holding-input text-field num"
          value={texts.shares}
          placeholder="0"
          inputMode="decimal"
          onInput={edit('shares')}
        />
      </Field>
      <Field label="Cost / share">
        <input
          class="add-holding-input text-field num"
          value={texts.cost}
          placeholder="0.00"
          inputMode="decimal"
          onInput={edit('cost')}
        />
      </Field>
      <Field label="Purchased">
        <input class="add-holding-input text-field num" type="date" value={texts.date} onInput={edit('date')} />
      </Field>
      <div class="add-holding-submit-cell field-stack">
        {error !== undefined && (
          <p class="add-holding-error text-loss" role="alert">
            {error}
          </p>
        )}
        <button type="submit" class="outline-button add-holding-submit" disabled={submitting}>
          {submitting ? 'Adding…' : 'Add holding'}
        </button>
      </div>
      <Field label="Notes (optional)" class="add-holding-notes">
        <input
          class="add-holding-input text-field num"
          value={texts.notes}
          placeholder="Tax lot / strategy / etc."
          onInput={edit('notes')}
        />
      </Field>
    </form>
  );
}

function Field({ label, class: extra, children }: { label: string; class?: string; children: JSX.Element }) {
  return (
    <label class={extra ? `add-holding-field field-stack ${extra}` : 'add-holding-field field-stack'}>
      <span class="label">{label}</span>
      {children}
    </label>
  );
}
