import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { answerWith, failWith, requests, type FakeAnswer } from '../../testing/fake-http';
import { resetFakes } from '../../testing/reset';
import { AddHoldingForm } from './AddHoldingForm';

vi.mock('../../native/http', () => import('../../testing/fake-http'));
vi.mock('../../native/secrets', () => import('../../testing/fake-secrets'));

const input = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const type = (label: string, value: string) => fireEvent.input(input(label), { target: { value } });
const submit = () => fireEvent.submit(input('Symbol').form!);
const errorLine = () => screen.queryByRole('alert')?.textContent;

function fill(texts: Partial<Record<'Symbol' | 'Shares' | 'Cost / share' | 'Purchased' | 'Notes (optional)', string>>) {
  for (const [label, value] of Object.entries(texts)) type(label, value);
}

beforeEach(() => {
  resetFakes();
  vi.useFakeTimers({ toFake: ['Date'] });
  // Late evening on the machine's calendar, whatever its time zone.
  vi.setSystemTime(new Date(2024, 4, 1, 22, 0));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('AddHoldingForm', () => {
  it('sends the holding in member order at midnight UTC, then empties all but the date', async () => {
    answerWith({ status: 200, body: { ok: true } });
    const onAdded = vi.fn();
    render(<AddHoldingForm onAdded={onAdded} />);
    expect(input('Purchased').value).toBe('2024-05-01');
    fill({
      Symbol: ' nvda ',
      Shares: '10',
      'Cost / share': '1,234.5',
      Purchased: '2023-11-30',
      'Notes (optional)': ' lot A ',
    });
    submit();
    await waitFor(() => expect(onAdded).toHaveBeenCalledTimes(1));
    // The symbol's quote is asked for first: a symbol the service does not know is refused.
    expect(requests.map((r) => `${r.method} ${new URL(r.url).pathname}`)).toEqual([
      'GET /api/quote/NVDA',
      'POST /api/portfolio/holdings',
    ]);
    const posts = requests.filter((r) => r.method === 'POST');
    expect(posts).toHaveLength(1);
    expect(posts[0].method).toBe('POST');
    expect(new URL(posts[0].url).pathname).toBe('/api/portfolio/holdings');
    expect(posts[0].body).toBe(
      '{"symbol":"NVDA","shares":10,"costBasis":1234.5,"purchasedAt":"2023-11-30T00:00:00.000Z","notes":"lot A"}',
    );
    expect(onAdded).toHaveBeenCalledTimes(1);
    expect(['Symbol', 'Shares', 'Cost / share', 'Notes (optional)', 'Purchased'].map((l) => input(l).value)).toEqual([
      '',
      '',
      '',
      '',
      '2023-11-30',
    ]);
  });

  it('sends one request per submission, showing "Adding…" on a disabled button meanwhile', async () => {
    let release!: (answer: FakeAnswer) => void;
    answerWith((request) =>
      request.method === 'GET'
        ? { status: 200, body: { quote: { symbol: 'AAPL' } } }
        : new Promise<FakeAnswer>((resolve) => (release = resolve)),
    );
    render(<AddHoldingForm onAdded={() => {}} />);
    fill({ Symbol: 'AAPL', Shares: '1', 'Cost / share': '2' });
    submit();
    submit();
    const button = (await screen.findByRole('button', { name: 'Adding…' })) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    await waitFor(() => expect(requests.filter((r) => r.method === 'POST')).toHaveLength(1));
    release({ status: 200, body: {} });
    expect(((await screen.findByRole('button', { name: 'Add holding' })) as HTMLButtonElement).disabled).toBe(false);
  });

  it.each([
    [{ Symbol: '', Shares: '-1', 'Cost / share': 'x' }, 'Symbol is required'],
    [{ Symbol: 'A', Shares: '0', 'Cost / share': 'x' }, 'Shares must be positive'],
    [{ Symbol: 'A', Shares: '1', 'Cost / share': '-5' }, 'Cost basis must be a number'],
    [{ Symbol: 'A', Shares: '1', 'Cost / share': '5', Purchased: '' }, 'Purchase date is required'],
    [{ Symbol: 'A', Shares: '10 shares', 'Cost / share': '5' }, 'Shares must be positive'],
    [
      { Symbol: 'A', Shares: '1', 'Cost / share': '5', Purchased: '2024-05-02' },
      'Purchase date cannot be in the future',
    ],
  ])('refuses %j with "%s" and sends nothing', async (texts, message) => {
    render(<AddHoldingForm onAdded={() => {}} />);
    fill(texts);
    submit();
    expect((await screen.findByRole('alert')).textContent).toBe(message);
    expect(requests).toHaveLength(0);
  });

  it.each([
    [{ status: 404, statusText: 'Not Found', body: { error: 'Unknown symbol: ZZZZ' } }, 'No quote for ZZZZ', 0],
    [{ status: 502, statusText: 'Bad Gateway' }, undefined, 1],
  ] as const)('checks the symbol first: a quote answer %j refuses with %s', async (answer, message, posts) => {
    answerWith((request) => (request.method === 'GET' ? answer : { status: 201, body: {} }));
    const onAdded = vi.fn();
    render(<AddHoldingForm onAdded={onAdded} />);
    fill({ Symbol: 'zzzz', Shares: '1', 'Cost / share': '2' });
    submit();
    if (message) expect((await screen.findByRole('alert')).textContent).toBe(message);
    else await waitFor(() => expect(onAdded).toHaveBeenCalled());
    expect(requests.filter((r) => r.method === 'POST')).toHaveLength(posts);
  });

  it.each([
    [{ status: 400, statusText: 'Bad Request', body: { error: 'unknown symbol' } }, '400 Bad Request — unknown symbol'],
    ['transport', 'Failed to add holding'],
  ] as const)('shows a failed add (%j) as "%s" and keeps the inputs', async (answer, message) => {
    if (answer === 'transport') failWith('connection refused');
    else answerWith(answer);
    const onAdded = vi.fn();
    render(<AddHoldingForm onAdded={onAdded} />);
    fill({ Symbol: 'aapl', Shares: '3', 'Cost / share': '4' });
    submit();
    await waitFor(() => expect(errorLine()).toBe(message));
    expect(onAdded).not.toHaveBeenCalled();
    expect(['Symbol', 'Shares', 'Cost / share'].map((l) => input(l).value)).toEqual(['aapl', '3', '4']);
    // The next submission starts by clearing the old message.
    fill({ Symbol: '' });
    submit();
    await waitFor(() => expect(errorLine()).toBe('Symbol is required'));
  });
});
