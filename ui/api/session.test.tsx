import { act, cleanup, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { answerWith, failWith, requests, type FakeAnswer } from '../testing/fake-http';
import { holdSecrets, secrets } from '../testing/fake-secrets';
import { resetFakes } from '../testing/reset';
import { ApiError, apiRequest } from './request';
import { AuthContext, useAccountSession, useAuth, type AccountSession } from './session';
import { initTokenStore, loadToken, TOKEN_KEY, tokenWritesSettled } from './token-store';
import { USER_KEY } from './user-store';

vi.mock('../native/http', () => import('../testing/fake-http'));
vi.mock('../native/secrets', () => import('../testing/fake-secrets'));

let session: AccountSession;

function Probe() {
  session = useAuth();
  return <p>{session.loading ? 'checking' : session.user ? `in:${session.user.email}` : 'out'}</p>;
}

function Root() {
  return (
    <AuthContext.Provider value={useAccountSession()}>
      <Probe />
    </AuthContext.Provider>
  );
}

/** A machine as a previous run left it: token in the credential store, user in local storage. */
async function start(stored: { token?: string; user?: object }) {
  if (stored.token) secrets.set(TOKEN_KEY, stored.token);
  if (stored.user) localStorage.setItem(USER_KEY, JSON.stringify(stored.user));
  await initTokenStore();
  return render(<Root />);
}

/** Holds the next answers back until the test releases them. */
function holdAnswers() {
  const waiting: Array<(answer: FakeAnswer) => void> = [];
  answerWith(() => new Promise<FakeAnswer>((resolve) => waiting.push(resolve)));
  /** Answers the oldest request still waiting, or the newest with `newest`. */
  return async (answer: FakeAnswer, newest = false) => {
    await waitFor(() => expect(waiting.length).toBeGreaterThan(0));
    await act(async () => {
      (newest ? waiting.pop() : waiting.shift())!(answer);
      await new Promise((settle) => setTimeout(settle, 0)); // let the answer's handling finish
    });
  };
}

const storedUser = () => localStorage.getItem(USER_KEY);
const ANN = { email: 'ann@x.test', name: 'Ann' };
const OK_SIGN_IN = { status: 200, body: { token: 'new-tok', user: { email: 'bob@x.test' } } };

beforeEach(resetFakes);
afterEach(cleanup);

describe('start-up check', () => {
  it('makes no request without a token and shows a stored user as signed in at once', async () => {
    await start({ user: ANN });
    expect(screen.getByText('in:ann@x.test')).toBeTruthy();
    await act(async () => {});
    expect(requests).toHaveLength(0);
  });

  it('stays signed out with neither token nor user', async () => {
    await start({});
    expect(screen.getByText('out')).toBeTruthy();
  });

  it('shows the stored user while checking, then the fresh record from the service', async () => {
    const release = holdAnswers();
    await start({ token: 'tok', user: ANN });
    expect(screen.getByText('checking')).toBeTruthy();
    expect(session.user).toEqual(ANN);
    await release({ status: 200, body: { user: { email: 'ann@x.test', name: 'Ann B', plan: 'pro' } } });
    expect(screen.getByText('in:ann@x.test')).toBeTruthy();
    expect(JSON.parse(storedUser()!)).toEqual({ email: 'ann@x.test', name: 'Ann B', plan: 'pro' });
    expect(requests[0]).toMatchObject({
      url: 'http://localhost:3000/api/auth/me',
      headers: { authorization: 'Bearer tok' },
    });
    expect(loadToken()).toBe('tok');
  });

  it.each([
    ['answers 401', () => answerWith({ status: 401, statusText: 'Unauthorized', body: { error: 'expired' } })],
    ['cannot be reached', () => failWith('could not connect')],
    ['answers without a user', () => answerWith({ status: 200, body: {} })],
  ])('signs out and removes both keys when the service %s', async (_, arrange) => {
    arrange();
    await start({ token: 'tok', user: ANN });
    await screen.findByText('out');
    await tokenWritesSettled();
    expect(secrets.has(TOKEN_KEY)).toBe(false);
    expect(loadToken()).toBeNull();
    expect(storedUser()).toBeNull();
  });

  it('stops loading without any request once the credential store answers that it holds no token', async () => {
    const release = holdSecrets('get');
    render(<Root />);
    expect(screen.getByText('checking')).toBeTruthy();
    release();
    await screen.findByText('out');
    expect(requests).toHaveLength(0);
  });

  it('waits for the credential store when created before it was read', async () => {
    secrets.set(TOKEN_KEY, 'tok');
    answerWith({ status: 200, body: { user: ANN } });
    render(<Root />);
    expect(screen.getByText('checking')).toBeTruthy();
    await screen.findByText('in:ann@x.test');
    expect(requests[0].headers).toEqual({ authorization: 'Bearer tok' });
  });

  it('drops an answer that arrives after the root view is gone', async () => {
    const release = holdAnswers();
    const view = await start({ token: 'tok', user: ANN });
    view.unmount();
    await release({ status: 401, statusText: 'Unauthorized' });
    await tokenWritesSettled();
    expect(secrets.get(TOKEN_KEY)).toBe('tok');
    expect(JSON.parse(storedUser()!)).toEqual(ANN);
  });

  it('keeps a sign-in made while the check runs, whatever the check answers', async () => {
    const release = holdAnswers();
    await start({ token: 'old', user: ANN });
    const signingIn = act(() => session.signIn('bob@x.test', 'pw'));
    await waitFor(() => expect(requests).toHaveLength(2));
    await release(OK_SIGN_IN, true);
    await signingIn;
    await release({ status: 401, statusText: 'Unauthorized' }); // the check, for the old token
    await tokenWritesSettled();
    expect(screen.getByText('in:bob@x.test')).toBeTruthy();
    expect([loadToken(), secrets.get(TOKEN_KEY)]).toEqual(['new-tok', 'new-tok']);
    expect(JSON.parse(storedUser()!)).toEqual({ email: 'bob@x.test' });
  });

  it('keeps a sign-out made while the check runs, even when the check finds the user', async () => {
    const release = holdAnswers();
    await start({ token: 'tok', user: ANN });
    act(() => session.signOut());
    expect(screen.getByText('out')).toBeTruthy();
    await release({ status: 200, body: { user: ANN } });
    await tokenWritesSettled();
    expect(screen.getByText('out')).toBeTruthy();
    expect([loadToken(), secrets.has(TOKEN_KEY), storedUser()]).toEqual([null, false, null]);
  });
});

describe('sign-in and registration', () => {
  it('signs in: token into the credential store, user into local storage and the session', async () => {
    await start({});
    answerWith(OK_SIGN_IN);
    await act(() => session.signIn('bob@x.test', 'pw'));
    await tokenWritesSettled();
    expect(screen.getByText('in:bob@x.test')).toBeTruthy();
    expect(secrets.get(TOKEN_KEY)).toBe('new-tok');
    expect(localStorage.getItem(TOKEN_KEY)).toBeNull();
    expect(JSON.parse(storedUser()!)).toEqual({ email: 'bob@x.test' });
  });

  it('passes a failed sign-in on and changes nothing', async () => {
    await start({ user: ANN });
    answerWith({ status: 401, statusText: 'Unauthorized', body: { error: 'Invalid credentials' } });
    await expect(session.signIn('ann@x.test', 'wrong')).rejects.toEqual(
      new ApiError(401, 'Unauthorized', 'Invalid credentials'),
    );
    expect(screen.getByText('in:ann@x.test')).toBeTruthy();
    expect(loadToken()).toBeNull();
    expect(JSON.parse(storedUser()!)).toEqual(ANN);
  });

  it('fails a sign-in whose answer is not an object, and changes nothing', async () => {
    await start({ user: ANN });
    answerWith({ status: 200, body: 'null' });
    await expect(session.signIn('ann@x.test', 'pw')).rejects.toThrow('Unexpected answer from the service');
    expect(screen.getByText('in:ann@x.test')).toBeTruthy();
    expect([loadToken(), JSON.parse(storedUser()!)]).toEqual([null, ANN]);
  });

  it('registers and signs the new user in at once; a blank name is left out', async () => {
    await start({});
    answerWith({ status: 201, body: { token: 'reg-tok', user: { email: 'cy@x.test' } } });
    await act(() => session.register('cy@x.test', 'password1'));
    expect(requests[0].body).toBe('{"email":"cy@x.test","password":"password1"}');
    expect(screen.getByText('in:cy@x.test')).toBeTruthy();
    expect(loadToken()).toBe('reg-tok');
  });

  it('passes a failed registration on', async () => {
    await start({});
    failWith('could not connect');
    await expect(session.register('cy@x.test', 'password1', 'Cy')).rejects.toThrow('could not connect');
    expect(screen.getByText('out')).toBeTruthy();
  });

  it('removes a stored token when a successful answer carries none', async () => {
    await start({ token: 'tok', user: ANN });
    await screen.findByText('out'); // the default fake answer {} has no user
    secrets.set(TOKEN_KEY, 'tok');
    answerWith({ status: 200, body: { user: { email: 'd@x.test' } } });
    await act(() => session.signIn('d@x.test', 'pw'));
    await tokenWritesSettled();
    expect(secrets.has(TOKEN_KEY)).toBe(false);
    expect(screen.getByText('in:d@x.test')).toBeTruthy();
  });
});

describe('sign-out', () => {
  const REVOKE = 'http://localhost:3000/api/auth/signout';

  async function startSignedIn() {
    answerWith({ status: 200, body: { user: ANN } });
    await start({ token: 'tok', user: ANN });
    await screen.findByText('in:ann@x.test');
  }

  it('signs out at once, before the service has answered the revocation of the token', async () => {
    await startSignedIn();
    const release = holdAnswers();
    act(() => session.signOut());
    expect(screen.getByText('out')).toBeTruthy();
    expect([loadToken(), storedUser()]).toEqual([null, null]);
    expect(requests.at(-1)).toEqual({
      url: REVOKE,
      method: 'POST',
      headers: { authorization: 'Bearer tok' },
      body: undefined,
    });
    await release({ status: 204, statusText: 'No Content' });
    await tokenWritesSettled();
    expect(screen.getByText('out')).toBeTruthy();
    expect(secrets.has(TOKEN_KEY)).toBe(false);
    // Nothing kept the token: later account calls go without one.
    answerWith({ status: 200, body: { items: [] } });
    await apiRequest('/api/watchlist/items', { auth: true });
    expect(requests.at(-1)!.headers).toEqual({});
  });

  it.each([
    ['answers 401', () => answerWith({ status: 401, statusText: 'Unauthorized', body: { error: 'expired' } })],
    ['answers 500', () => answerWith({ status: 500, statusText: 'Internal Server Error' })],
    ['cannot be reached', () => failWith('could not connect')],
  ])('signs out all the same when the service %s', async (_, arrange) => {
    await startSignedIn();
    arrange();
    act(() => session.signOut());
    expect(screen.getByText('out')).toBeTruthy();
    await act(async () => {}); // let the failed revocation settle: it must not escape
    await tokenWritesSettled();
    expect(requests.at(-1)).toMatchObject({ url: REVOKE, headers: { authorization: 'Bearer tok' } });
    expect(screen.getByText('out')).toBeTruthy();
    expect([loadToken(), secrets.has(TOKEN_KEY), storedUser()]).toEqual([null, false, null]);
  });

  it('revokes the old token only: a sign-in made before its answer keeps the new one', async () => {
    await startSignedIn();
    const release = holdAnswers();
    act(() => session.signOut());
    const signingIn = act(() => session.signIn('bob@x.test', 'pw'));
    await release(OK_SIGN_IN, true);
    await signingIn;
    await release({ status: 401, statusText: 'Unauthorized' }); // the revocation of "tok"
    await tokenWritesSettled();
    expect(requests.find((r) => r.url === REVOKE)!.headers).toEqual({ authorization: 'Bearer tok' });
    expect(screen.getByText('in:bob@x.test')).toBeTruthy();
    expect([loadToken(), secrets.get(TOKEN_KEY)]).toEqual(['new-tok', 'new-tok']);
  });

  it('sends nothing when no token is stored', async () => {
    await start({ user: ANN });
    act(() => session.signOut());
    await act(async () => {});
    expect(requests).toHaveLength(0);
    expect(screen.getByText('out')).toBeTruthy();
  });
});

describe('useAuth', () => {
  it('raises outside the provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Probe />)).toThrow(new Error('useAuth must be used inside <AuthContext.Provider>'));
    vi.restoreAllMocks();
  });
});
