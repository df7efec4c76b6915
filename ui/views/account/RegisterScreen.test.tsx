import { cleanup, fireEvent, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { loadToken } from '../../api/token-store';
import { answerWith, failWith, requests, type FakeAnswer } from '../../testing/fake-http';
import { resetFakes } from '../../testing/reset';
import { renderInSession } from '../../testing/session';
import { RegisterScreen } from './RegisterScreen';

vi.mock('../../native/http', () => import('../../testing/fake-http'));
vi.mock('../../native/secrets', () => import('../../testing/fake-secrets'));

const CREATED = { status: 201, body: { token: 'reg-tok', user: { email: 'cy@x.test' } } };

beforeEach(resetFakes);
afterEach(cleanup);

function open() {
  const onSuccess = vi.fn();
  const onGoSignIn = vi.fn();
  renderInSession(<RegisterScreen onSuccess={onSuccess} onGoSignIn={onGoSignIn} />);
  return { onSuccess, onGoSignIn };
}

function fill(fields: { name?: string; email?: string; password?: string }) {
  const captions = { name: 'Name (optional)', email: 'Email', password: 'Password' } as const;
  for (const [field, value] of Object.entries(fields)) {
    fireEvent.input(screen.getByLabelText(captions[field as keyof typeof captions]), { target: { value } });
  }
}

const submitButton = () => screen.getByRole('button', { name: /^Creat/ });
const errorLine = () => document.querySelector('.account-form-error')?.textContent ?? null;
const registerBodies = () => requests.filter((r) => r.url.endsWith('/api/register')).map((r) => r.body);

describe('RegisterScreen', () => {
  it('shows its fields in order with their autofill hints', () => {
    open();
    const inputs = screen.getAllByRole('textbox').concat(screen.getByLabelText('Password'));
    expect(inputs.map((input) => [input.getAttribute('type'), input.getAttribute('autocomplete')])).toEqual([
      ['text', 'name'],
      ['email', 'email'],
      ['password', 'new-password'],
    ]);
    expect(screen.getByText('Create account', { selector: '.panel-header-label' })).toBeTruthy();
  });

  it.each([
    ['a blank e-mail', '  ', 'long enough', 'Email required'],
    ['a blank e-mail before a short password', '', 'short', 'Email required'],
    ['7 characters', 'cy@x.test', '1234567', 'Password must be at least 8 characters'],
    ['7 blanks', 'cy@x.test', '       ', 'Password must be at least 8 characters'],
    ['5 characters and an emoji (7 code units)', 'cy@x.test', '12345😀', 'Password must be at least 8 characters'],
    ['8 characters', 'cy@x.test', '12345678', null],
    ['8 blanks', 'cy@x.test', '        ', null],
    ['6 characters and an emoji (8 code units)', 'cy@x.test', '123456😀', null],
  ])('with %s shows %j', async (_, email, password, message) => {
    answerWith(CREATED);
    const { onSuccess } = open();
    fill({ email, password });
    fireEvent.click(submitButton());
    if (message) {
      expect(errorLine()).toBe(message);
      expect(requests).toHaveLength(0);
    } else {
      await waitFor(() => expect(onSuccess).toHaveBeenCalledTimes(1));
      expect(registerBodies()).toEqual([JSON.stringify({ email, password })]);
    }
  });

  it.each([
    ['', undefined],
    ['   ', undefined],
    ['  Cy Young ', 'Cy Young'],
  ])('sends the name %j as %j, with the trimmed e-mail, and signs the new user in', async (name, sent) => {
    answerWith(CREATED);
    const { onSuccess } = open();
    fill({ name, email: ' cy@x.test ', password: ' pass word ' });
    fireEvent.click(submitButton());
    await waitFor(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    expect(registerBodies()).toEqual([JSON.stringify({ email: 'cy@x.test', password: ' pass word ', name: sent })]);
    expect(loadToken()).toBe('reg-tok');
  });

  it('sends one request however often it is submitted while under way', async () => {
    let answer!: (a: FakeAnswer) => void;
    answerWith(() => new Promise<FakeAnswer>((resolve) => (answer = resolve)));
    const { onSuccess } = open();
    fill({ email: 'cy@x.test', password: 'password1' });
    fireEvent.click(submitButton());
    document.querySelector('form')!.requestSubmit();
    await waitFor(() => expect(submitButton().textContent).toBe('Creating…'));
    expect(submitButton()).toHaveProperty('disabled', true);
    fireEvent.click(submitButton());
    answer(CREATED);
    await waitFor(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    expect(registerBodies()).toHaveLength(1);
  });

  it.each([
    [
      'the service message of an error status',
      () => answerWith({ status: 409, statusText: 'Conflict', body: { error: 'Email already registered' } }),
      '409 Conflict — Email already registered',
    ],
    ['its own text for a transport failure', () => failWith('could not connect'), 'Registration failed'],
  ])('shows %s and stays signed out', async (_, arrange, message) => {
    arrange();
    const { onSuccess } = open();
    fill({ email: 'cy@x.test', password: 'password1' });
    fireEvent.click(submitButton());
    await waitFor(() => expect(errorLine()).toBe(message));
    expect(submitButton().textContent).toBe('Create account');
    expect(onSuccess).not.toHaveBeenCalled();
    expect(loadToken()).toBeNull();
  });

  it('links to sign-in without submitting', () => {
    const { onGoSignIn } = open();
    fireEvent.click(screen.getByRole('button', { name: 'Sign in' }));
    expect(onGoSignIn).toHaveBeenCalledTimes(1);
    expect(errorLine()).toBeNull();
  });
});
