import { useState } from 'preact/hooks';
import type { AlertDirection, ChangeDirection } from '../../api/alert-store';
import { parsePrice } from './parse-price';
import './NewAlertForm.css';

/** The selector's choice: a price threshold ("above", "below") or a day's move ("up", "down"). */
export type AlertChoice = AlertDirection | ChangeDirection;

export interface NewAlertFormProps {
  /** Tries to add the alert; true when it was stored, so the inputs can be emptied. */
  onAdd: (symbol: string, choice: AlertChoice, threshold: number) => boolean;
}

const isChangeChoice = (choice: AlertChoice) => choice === 'up' || choice === 'down';

/** Symbol, direction and threshold of a new alert; invalid input is ignored silently. */
export function NewAlertForm({ onAdd }: NewAlertFormProps) {
  const [symbol, setSymbol] = useState('');
  const [direction, setDirection] = useState<AlertChoice>('above');
  const [priceText, setPriceText] = useState('');

  const editSymbol = (input: HTMLInputElement) => {
    const upper = input.value.toUpperCase();
    if (upper !== input.value) {
      // Rewrite in place so the caret stays where the user is typing.
      const { selectionStart, selectionEnd } = input;
      input.value = upper;
      input.setSelectionRange(selectionStart, selectionEnd);
    }
    setSymbol(upper);
  };

  const add = () => {
    const trimmed = symbol.trim();
    const price = parsePrice(priceText);
    if (trimmed === '' || !Number.isFinite(price) || price <= 0) return;
    if (!onAdd(trimmed, direction, price)) return;
    setSymbol('');
    setPriceText('');
  };

  return (
    <div class="new-alert neutral-box">
      <div class="new-alert-caption neutral-caption">New alert</div>
      <div class="new-alert-row row">
        <input
          class="new-alert-field neutral-field new-alert-symbol"
          placeholder="Symbol"
          aria-label="Symbol"
          value={symbol}
          onInput={(e) => editSymbol(e.currentTarget)}
        />
        <select
          class="new-alert-field neutral-field"
          aria-label="Direction"
          value={direction}
          onChange={(e) => setDirection(e.currentTarget.value as AlertChoice)}
        >
          <option value="above">crosses above</option>
          <option value="below">crosses below</option>
          <option value="up">day change ≥ %</option>
          <option value="down">day change ≤ −%</option>
        </select>
        <input
          class="new-alert-field neutral-field new-alert-price"
          placeholder={isChangeChoice(direction) ? 'Percent' : 'Price'}
          aria-label={isChangeChoice(direction) ? 'Percent' : 'Price'}
          inputMode="decimal"
          value={priceText}
          onInput={(e) => setPriceText(e.currentTarget.value)}
        />
        <button type="button" class="new-alert-add neutral-button" onClick={add}>
          Add
        </button>
      </div>
    </div>
  );
}
