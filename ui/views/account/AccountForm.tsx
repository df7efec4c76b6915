import type { ComponentChildren } from 'preact';
import { Panel, PanelHeader } from '../../kit/Panel';
import './AccountForm.css';

export interface AccountFormProps {
  title: string;
  /** The fields, in their order. */
  children: ComponentChildren;
  error: string | null;
  submitting: boolean;
  submitText: string;
  submittingText: string;
  /** The line under the button: a prompt and a link to the other form. */
  switchPrompt: string;
  switchText: string;
  onSwitch: () => void;
  onSubmit: () => void;
  /** Shown under the panel. */
  footer?: ComponentChildren;
}

/** The panel shared by the sign-in and registration screens. */
export function AccountForm(props: AccountFormProps) {
  const { title, children, error, submitting, submitText, submittingText, footer } = props;
  return (
    <div class="account-screen">
      <div class="account-column">
        <Panel>
          <PanelHeader label={title} />
          <form
            class="account-form"
            onSubmit={(event) => {
              event.preventDefault();
              props.onSubmit();
            }}
          >
            {children}
            {error && (
              <p class="account-form-error text-loss" role="alert">
                {error}
              </p>
            )}
            <button type="submit" class="account-form-submit outline-button" disabled={submitting}>
              {submitting ? submittingText : submitText}
            </button>
            <p class="account-form-switch">
              {props.switchPrompt}{' '}
              <button type="button" class="account-form-switch-link link-text" onClick={props.onSwitch}>
                {props.switchText}
              </button>
            </p>
          </form>
        </Panel>
        {footer && <p class="account-footer caption">{footer}</p>}
      </div>
    </div>
  );
}
