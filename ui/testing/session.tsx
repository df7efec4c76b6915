// Renders a view inside a real account session, as the root view provides it, so that view
// tests fake only the shell's services underneath.
import { render } from '@testing-library/preact';
import type { ComponentChildren } from 'preact';
import type { User } from '../api/account-types';
import { AuthContext, useAccountSession, type AccountSession } from '../api/session';
import { TOKEN_KEY } from '../api/token-store';
import { USER_KEY } from '../api/user-store';
import { secrets } from './fake-secrets';

let shown: AccountSession | null = null;

function SessionRoot({ children }: { children: ComponentChildren }) {
  const session = useAccountSession();
  shown = session;
  return <AuthContext.Provider value={session}>{children}</AuthContext.Provider>;
}

export function renderInSession(view: ComponentChildren) {
  shown = null;
  return render(<SessionRoot>{view}</SessionRoot>);
}

/** The session of the view rendered last, as drawn last: sign in or out through it. */
export function currentSession(): AccountSession {
  if (!shown) throw new Error('nothing rendered in a session');
  return shown;
}

/**
 * What a sign-in leaves behind for the next start: the user in local storage and the token
 * in the credential store. The session then starts signed in and checks the token.
 */
export function storeSignedIn(user: User, token = 'tok'): void {
  localStorage.setItem(USER_KEY, JSON.stringify(user));
  secrets.set(TOKEN_KEY, token);
}
