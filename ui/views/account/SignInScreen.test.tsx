import { cleanup, fireEvent, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { saveSettings } from '../../api/settings';
import { loadToken } from '../../api/token-store';
import { answerWith, failWith, requests, type FakeAnswer } from '../../testing/fake-http';
import { resetFakes } from '../../testing/reset';
import { renderInSession } from '../../testing/session';
import { SignInScreen } from './SignInScreen';

vi.mock('../../native/http', () => import('../../testing/fake-http'));
vi.mock('../../native/secrets', () => import('../../testing/fake-secrets'));

beforeEach(resetFakes);
afterEach(() => {
  cleanup();
  delete window.orvane;
});

function open() {
  const onSuccess = vi.fn();
  const onGoRegister = vi.fn();
  renderInSession(<SignInScreen onSuccess={onSuccess} onGoRegister={onGoRegister} />);
  return { onSuccess, onGoRegister };
}

function fill(email: string, password: string) {
  fireEvent.input(screen.getByLabelText('Email'), { target: { value: email } });
  fireEvent.input(screen.getByLabelText('Password'), { target: { value: password } });
}

const submitButton = () => screen.getByRole('button', { name: /^Sign/ });
const errorLine = () => document.querySelector('.account-form-error')?.textContent ?? null;
const signInRequests = () => requests.filter((r) => r.url.endsWith('/api/auth/token'));

describe('SignInScreen', () => {
  it('shows the form with its autofill hints and hidden password', () => {
    open();
    expect(screen.getByText('Sign in', { selector: '.panel-header-label' })).toBeTruthy();
    expect(screen.getByLabelText('Email').getAttribute('type')).toBe('email');
    expect(screen.getByLabelText('Email').getAttribute('autocomplete')).toBe('email');
    expect(screen.getByLabelText('Password').getAttribute('type')).toBe('password');
    expect(screen.getByLabelText('Password').getAttribute('autocomplete')).toBe('current-password');
  });

  it.each([
    ['', 'secret'],
    ['   ', 'secret'],
    ['ann@x.test', ''],
  ])('refuses email %j with password %j without a request', (email, password) => {
    open();
    fill(email, password);
    fireEvent.click(submitButton());
    expect(errorLine()).toBe('Email and password required');
    expect(requests).toHaveLength(0);
  });

  it('leaves an invalid e-mail address to the form itself', () => {
    open();
    fill('not-an-address', 'secret');
    fireEvent.click(submitButton());
    expect(errorLine()).toBeNull();
    expect(requests).toHaveLength(0);
  });

  it('sends the trimmed e-mail and the password as typed, then reports success', async () => {
    answerWith({ status: 200, body: { token: 'tok', user: { email: 'ann@x.test' } } });
    const { onSuccess } = open();
    fill('  ann@x.test ', '  pass word  ');
    fireEvent.click(submitButton());
    await waitFor(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    expect(signInRequests().map((r) => r.body)).toEqual(['{"email":"ann@x.test","password":"  pass word  "}']);
    expect(loadToken()).toBe('tok');
  });

  it('sends one request however often it is submitted while under way', async () => {
    let answer!: (a: FakeAnswer) => void;
    answerWith(() => new Promise<FakeAnswer>((resolve) => (answer = resolve)));
    const { onSuccess } = open();
    fill('ann@x.test', 'secret');
    fireEvent.click(submitButton());
    const form = document.querySelector('form')!;
    form.requestSubmit(); // Enter in an input
    fireEvent.click(submitButton());
    await waitFor(() => expect(submitButton().textContent).toBe('Signing in…'));
    expect(submitButton()).toHaveProperty('disabled', true);
    form.requestSubmit();
    answer({ status: 200, body: { token: 'tok', user: { email: 'ann@x.test' } } });
    await waitFor(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    expect(signInRequests()).toHaveLength(1);
  });

  it.each([
    [
      'the service message of an error status',
      () => answerWith({ status: 401, statusText: 'Unauthorized', body: { error: 'Invalid credentials' } }),
      '401 Unauthorized — Invalid credentials',
    ],
    ['its own text for a transport failure', () => failWith('could not connect'), 'Sign in failed'],
    [
      "the parser's description for a success that is not JSON",
      () => answerWith({ status: 200, body: 'oops' }),
      parseErrorOf('oops'),
    ],
    [
      'a clear text for an answer that is not an object',
      () => answerWith({ status: 200, body: 'null' }),
      'Unexpected answer from the service',
    ],
  ])('shows %s and keeps the entered texts', async (_, arrange, message) => {
    arrange();
    const { onSuccess } = open();
    fill('ann@x.test', 'secret');
    fireEvent.click(submitButton());
    await waitFor(() => expect(errorLine()).toBe(message));
    expect(submitButton().textContent).toBe('Sign in');
    expect(onSuccess).not.toHaveBeenCalled();
    expect(screen.getByLabelText('Email')).toHaveProperty('value', 'ann@x.test');
    expect(screen.getByLabelText('Password')).toHaveProperty('value', 'secret');
    expect(loadToken()).toBeNull();
  });

  it('shows only the latest failure', async () => {
    answerWith({ status: 500, statusText: 'Internal Server Error' });
    open();
    fireEvent.click(submitButton());
    expect(errorLine()).toBe('Email and password required');
    fill('ann@x.test', 'secret');
    fireEvent.click(submitButton());
    await waitFor(() => expect(errorLine()).toBe('500 Internal Server Error'));
  });

  it('names the default service host in its footer, whatever the API base setting', () => {
    window.orvane = { serviceOrigin: 'https://svc.orvane.test', version: '1' };
    saveSettings({ apiBase: 'https://elsewhere.test' });
    open();
    expect(screen.getByText('Synced with svc.orvane.test')).toBeTruthy();
  });

  it('links to registration without submitting', () => {
    const { onGoRegister } = open();
    fireEvent.click(screen.getByRole('button', { name: 'Create an account' }));
    expect(onGoRegister).toHaveBeenCalledTimes(1);
    expect(errorLine()).toBeNull();
  });
});

function parseErrorOf(text: string): string {
  try {
    JSON.parse(text);
  } catch (error) {
    return (error as Error).message;
  }
  throw new Error('expected a parse failure');
}
