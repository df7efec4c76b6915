import { beforeEach, describe, expect, it, vi } from 'vitest';
import { resetFakes } from '../testing/reset';
import { answerWith, failWith, NativeHttpError, requests } from '../testing/fake-http';
import {
  addHolding,
  addWatchlistItem,
  fetchCurrentUser,
  fetchHoldings,
  fetchWatchlistItems,
  registerAccount,
  removeHolding,
  removeWatchlistItem,
  requestToken,
  revokeToken,
} from './account';
import { ApiError, UnexpectedAnswerError } from './request';
import { storeToken } from './token-store';

vi.mock('../native/http', () => import('../testing/fake-http'));
vi.mock('../native/secrets', () => import('../testing/fake-secrets'));

const BASE = 'http://localhost:3000';
const sent = () =>
  requests.map((r) => [r.method, r.url.slice(BASE.length), r.headers.authorization ?? null, r.body ?? null]);

beforeEach(resetFakes);

describe('account calls', () => {
  it('send their methods, paths, bodies and token', async () => {
    answerWith({ status: 200, body: { token: 't', user: { email: 'a@b.c' } } });
    await requestToken('a@b.c', ' pw ');
    await registerAccount('a@b.c', 'password', 'Ann');
    await registerAccount('a@b.c', 'password');
    storeToken('tok');
    await fetchCurrentUser();
    await fetchWatchlistItems();
    await addWatchlistItem('BRK.B');
    await removeWatchlistItem('^GSPC');
    await fetchHoldings();
    await addHolding({ symbol: 'AAPL', shares: 1.5, costBasis: 0, purchasedAt: '2024-05-01T00:00:00.000Z', notes: '' });
    await addHolding({
      notes: 'lot 1',
      purchasedAt: '2024-05-01T00:00:00.000Z',
      costBasis: 10,
      shares: 2,
      symbol: 'X',
    });
    await removeHolding(42);
    await removeHolding('a b');
    expect(sent()).toEqual([
      ['POST', '/api/auth/token', null, '{"email":"a@b.c","password":" pw "}'],
      ['POST', '/api/register', null, '{"email":"a@b.c","password":"password","name":"Ann"}'],
      ['POST', '/api/register', null, '{"email":"a@b.c","password":"password"}'],
      ['GET', '/api/auth/me', 'Bearer tok', null],
      ['GET', '/api/watchlist/items', 'Bearer tok', null],
      ['POST', '/api/watchlist/items', 'Bearer tok', '{"symbol":"BRK.B"}'],
      ['DELETE', '/api/watchlist/items?symbol=%5EGSPC', 'Bearer tok', null],
      ['GET', '/api/portfolio/holdings', 'Bearer tok', null],
      [
        'POST',
        '/api/portfolio/holdings',
        'Bearer tok',
        '{"symbol":"AAPL","shares":1.5,"costBasis":0,"purchasedAt":"2024-05-01T00:00:00.000Z"}',
      ],
      [
        'POST',
        '/api/portfolio/holdings',
        'Bearer tok',
        '{"symbol":"X","shares":2,"costBasis":10,"purchasedAt":"2024-05-01T00:00:00.000Z","notes":"lot 1"}',
      ],
      ['DELETE', '/api/portfolio/holdings?id=42', 'Bearer tok', null],
      ['DELETE', '/api/portfolio/holdings?id=a%20b', 'Bearer tok', null],
    ]);
  });

  it('yield their lists, empty when the member is absent or null', async () => {
    answerWith({ status: 200, body: { items: [{ symbol: 'nvda' }], holdings: null } });
    expect(await fetchWatchlistItems()).toEqual([{ symbol: 'nvda' }]);
    expect(await fetchHoldings()).toEqual([]);
  });

  it('raise every kind of failure unchanged', async () => {
    answerWith({ status: 401, statusText: 'Unauthorized', body: { error: 'Invalid credentials' } });
    await expect(requestToken('a', 'b')).rejects.toEqual(new ApiError(401, 'Unauthorized', 'Invalid credentials'));
    await expect(fetchHoldings()).rejects.toMatchObject({ message: '401 Unauthorized — Invalid credentials' });
    answerWith({ status: 204, statusText: 'No Content' });
    await expect(addWatchlistItem('A')).rejects.toBeInstanceOf(SyntaxError);
    failWith('could not connect');
    await expect(removeHolding(1)).rejects.toBeInstanceOf(NativeHttpError);
  });

  it.each([['null'], ['42'], ['"token"'], ['[{"token":"t"}]']])(
    'fail sign-in and registration with a clear message for the answer %s',
    async (text) => {
      answerWith({ status: 200, body: text });
      const expected = new UnexpectedAnswerError();
      await expect(requestToken('a@b.c', 'pw')).rejects.toEqual(expected);
      await expect(registerAccount('a@b.c', 'password')).rejects.toEqual(expected);
      expect(expected.message).toBe('Unexpected answer from the service');
    },
  );
});

describe('fetchCurrentUser', () => {
  it('yields the user of the answer', async () => {
    answerWith({ status: 200, body: { user: { email: 'a@b.c', name: 'Ann', plan: 'pro' } } });
    expect(await fetchCurrentUser()).toEqual({ email: 'a@b.c', name: 'Ann', plan: 'pro' });
  });

  it.each([
    ['401', { status: 401, statusText: 'Unauthorized' }],
    ['no user member', { status: 200, body: {} }],
    ['a null user', { status: 200, body: { user: null } }],
    ['an answer that is not JSON', { status: 200, body: 'x' }],
  ])('yields null for %s', async (_, answer) => {
    answerWith(answer);
    expect(await fetchCurrentUser()).toBeNull();
  });

  it('yields null on a transport failure', async () => {
    failWith('offline');
    expect(await fetchCurrentUser()).toBeNull();
  });
});

describe('revokeToken', () => {
  it('sends the token it is given, not the stored one, and reads no body from the 204', async () => {
    storeToken('other');
    answerWith({ status: 204, statusText: 'No Content', bodyFails: true });
    expect(await revokeToken('old-tok')).toBe(true);
    expect(sent()).toEqual([['POST', '/api/auth/signout', 'Bearer old-tok', null]]);
  });

  it.each([
    ['a 401', () => answerWith({ status: 401, statusText: 'Unauthorized', body: { error: 'expired' } })],
    ['a 500', () => answerWith({ status: 500, statusText: 'Internal Server Error' })],
    ['a transport failure', () => failWith('could not connect')],
  ])('yields false on %s, never throwing', async (_, arrange) => {
    arrange();
    expect(await revokeToken('tok')).toBe(false);
  });
});
