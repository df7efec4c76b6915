// Registration: optional name, e-mail and password; a new account is signed in at once and
// the frame shows the markets dashboard.
import { useState } from 'preact/hooks';
import { useAuth } from '../../api/session';
import { AccountField } from './AccountField';
import { AccountForm } from './AccountForm';
import { useSubmission } from './useSubmission';

export interface RegisterScreenProps {
  onSuccess: () => void;
  onGoSignIn: () => void;
}

/** Counted in UTF-16 code units, as the service counts them; nothing is trimmed. */
const MIN_PASSWORD_LENGTH = 8;

export function RegisterScreen({ onSuccess, onGoSignIn }: RegisterScreenProps) {
  const { register } = useAuth();
  const [name, setName] = useState('');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const { submitting, error, submit } = useSubmission('Registration failed');

  const check = () => {
    if (email.trim() === '') return 'Email required';
    if (password.length < MIN_PASSWORD_LENGTH) return 'Password must be at least 8 characters';
    return undefined;
  };
  // A blank name is no name: the request then carries no name member at all.
  const onSubmit = () => submit(check, () => register(email.trim(), password, name.trim() || undefined), onSuccess);

  return (
    <AccountForm
      title="Create account"
      error={error}
      submitting={submitting}
      submitText="Create account"
      submittingText="Creating…"
      switchPrompt="Already have one?"
      switchText="Sign in"
      onSwitch={onGoSignIn}
      onSubmit={onSubmit}
    >
      <AccountField caption="Name (optional)" type="text" autoComplete="name" value={name} onInput={setName} />
      <AccountField caption="Email" type="email" autoComplete="email" value={email} onInput={setEmail} />
      <AccountField
        caption="Password"
        type="password"
        autoComplete="new-password"
        value={password}
        onInput={setPassword}
      />
    </AccountForm>
  );
}
