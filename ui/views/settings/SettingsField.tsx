import type { ComponentChildren } from 'preact';
import './SettingsField.css';

export interface SettingsFieldProps {
  caption: string;
  hint: string;
  /** The input; it is labelled by the caption. */
  children: ComponentChildren;
}

/** A caption, its input and a hint below, 4 px apart. */
export function SettingsField({ caption, hint, children }: SettingsFieldProps) {
  return (
    <label class="settings-field">
      <span class="settings-field-caption neutral-secondary">{caption}</span>
      {children}
      <span class="settings-field-hint neutral-note">{hint}</span>
    </label>
  );
}
