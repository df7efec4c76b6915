// The account session: who is signed in. The root view creates it once with
// useAccountSession and hands it to every view through AuthContext.
import { createContext } from 'preact';
import { useCallback, useContext, useEffect, useMemo, useState } from 'preact/hooks';
import { useLatest } from '../kit/useLatest';
import { fetchCurrentUser, registerAccount, requestToken, revokeToken } from './account';
import type { TokenAnswer, User } from './account-types';
import { initTokenStore, isTokenStoreReady, loadToken, storeToken } from './token-store';
import { loadStoredUser, storeUser } from './user-store';

export interface AccountSession {
  /** The signed-in user; null when signed out. */
  user: User | null;
  /** True while the start-up check of a stored token runs. */
  loading: boolean;
  signIn(email: string, password: string): Promise<void>;
  register(email: string, password: string, name?: string): Promise<void>;
  /**
   * Signs out on this machine at once and asks the service to revoke the token; the local
   * sign-out neither waits for that request nor depends on its outcome.
   */
  signOut(): void;
}

export const AuthContext = createContext<AccountSession | null>(null);

export function useAuth(): AccountSession {
  const session = useContext(AuthContext);
  if (!session) throw new Error('useAuth must be used inside <AuthContext.Provider>');
  return session;
}

/**
 * Creates the session and runs its start-up check once: a stored token is checked against
 * the service; a user in the answer replaces the stored one, no user signs out.
 *
 * A sign-in, registration or sign-out made while the check is still running wins: the
 * check's answer is then dropped, because it speaks for the token that was replaced and
 * applying it would sign out a fresh session or bring back a user who signed out.
 */
export function useAccountSession(): AccountSession {
  const [user, setUser] = useState<User | null>(loadStoredUser);
  const [loading, setLoading] = useState(() => !isTokenStoreReady() || loadToken() !== null);
  // Each sign-in, registration and sign-out starts a new turn, which makes the check stale.
  const latest = useLatest();

  useEffect(() => {
    const isCurrent = latest.next();
    void (async () => {
      await initTokenStore();
      if (!isCurrent()) return;
      if (loadToken() === null) {
        setLoading(false);
        return;
      }
      const fresh = await fetchCurrentUser();
      if (!isCurrent()) return;
      storeUser(fresh);
      if (!fresh) storeToken(null);
      setUser(fresh);
      setLoading(false);
    })();
  }, [latest]);

  const adopt = useCallback(
    (answer: TokenAnswer) => {
      latest.next();
      storeToken(answer.token);
      storeUser(answer.user);
      if (!latest.shown()) return;
      setUser(answer.user ?? null);
      setLoading(false);
    },
    [latest],
  );

  const signIn = useCallback(
    async (email: string, password: string) => adopt(await requestToken(email, password)),
    [adopt],
  );
  const register = useCallback(
    async (email: string, password: string, name?: string) => adopt(await registerAccount(email, password, name)),
    [adopt],
  );
  const signOut = useCallback(() => {
    latest.next();
    // Taken before the stored copy goes; afterwards only the revocation request holds it.
    const token = loadToken();
    storeToken(null);
    storeUser(null);
    setUser(null);
    setLoading(false);
    if (token) void revokeToken(token);
  }, [latest]);

  return useMemo(() => ({ user, loading, signIn, register, signOut }), [user, loading, signIn, register, signOut]);
}
