// Sign-in: e-mail and password, handed to the session; on success the frame shows the
// markets dashboard.
import { useState } from 'preact/hooks';
import { useAuth } from '../../api/session';
import { defaultServiceHost } from '../../api/settings';
import { AccountField } from './AccountField';
import { AccountForm } from './AccountForm';
import { useSubmission } from './useSubmission';

export interface SignInScreenProps {
  onSuccess: () => void;
  onGoRegister: () => void;
}

export function SignInScreen({ onSuccess, onGoRegister }: SignInScreenProps) {
  const { signIn } = useAuth();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const { submitting, error, submit } = useSubmission('Sign in failed');

  // The password goes exactly as typed: blanks may be part of it.
  const onSubmit = () =>
    submit(
      () => (email.trim() === '' || password === '' ? 'Email and password required' : undefined),
      () => signIn(email.trim(), password),
      onSuccess,
    );

  return (
    <AccountForm
      title="Sign in"
      error={error}
      submitting={submitting}
      submitText="Sign in"
      submittingText="Signing in…"
      switchPrompt="New here?"
      switchText="Create an account"
      onSwitch={onGoRegister}
      onSubmit={onSubmit}
      footer={`Synced with ${defaultServiceHost()}`}
    >
      <AccountField caption="Email" type="email" autoComplete="email" value={email} onInput={setEmail} />
      <AccountField
        caption="Password"
        type="password"
        autoComplete="current-password"
        value={password}
        onInput={setPassword}
      />
    </AccountForm>
  );
}
