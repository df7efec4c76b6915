import './AccountField.css';

export interface AccountFieldProps {
  caption: string;
  type: 'text' | 'email' | 'password';
  autoComplete: string;
  value: string;
  onInput: (value: string) => void;
}

/** A caption above a full-width input; the label element ties the two together. */
export function AccountField({ caption, type, autoComplete, value, onInput }: AccountFieldProps) {
  return (
    <label class="account-field field-stack">
      <span class="account-field-caption label">{caption}</span>
      <input
        class="account-field-input text-field"
        type={type}
        autoComplete={autoComplete}
        value={value}
        onInput={(event) => onInput(event.currentTarget.value)}
      />
    </label>
  );
}
