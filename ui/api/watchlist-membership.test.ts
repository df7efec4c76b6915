import { beforeEach, describe, expect, it, vi } from 'vitest';
import { answerWith, failWith, NativeHttpError, requests } from '../testing/fake-http';
import { refuseStorageWrites } from '../testing/storage';
import { resetFakes } from '../testing/reset';
import { loadLocalWatchlist, WATCHLIST_KEY } from './local-watchlist';
import { addToWatchlist, isInWatchlist, removeFromWatchlist } from './watchlist-membership';

vi.mock('../native/http', () => import('../testing/fake-http'));
vi.mock('../native/secrets', () => import('../testing/fake-secrets'));

beforeEach(() => {
  resetFakes();
  vi.restoreAllMocks();
});

describe('signed out: the local list', () => {
  it('adds, tests and removes by the upper-cased symbol without any request', async () => {
    await addToWatchlist('ibm', false);
    expect(await isInWatchlist('Ibm', false)).toBe(true);
    await removeFromWatchlist('iBM', false);
    expect(await isInWatchlist('IBM', false)).toBe(false);
    expect(await isInWatchlist('aapl', false)).toBe(true);
    expect(requests).toHaveLength(0);
  });

  it('rejects when the storage refuses the write', async () => {
    refuseStorageWrites();
    await expect(addToWatchlist('IBM', false)).rejects.toThrow(DOMException);
    expect(localStorage.getItem(WATCHLIST_KEY)).toBeNull();
  });
});

describe('signed in: the server list', () => {
  it('sends the upper-cased symbol and leaves the local list alone', async () => {
    await addToWatchlist('brk.b', true);
    await removeFromWatchlist('^gspc', true);
    expect(requests.map((r) => [r.method, r.url, r.body ?? null])).toEqual([
      ['POST', 'http://localhost:3000/api/watchlist/items', '{"symbol":"BRK.B"}'],
      ['DELETE', 'http://localhost:3000/api/watchlist/items?symbol=%5EGSPC', null],
    ]);
    expect(localStorage.getItem(WATCHLIST_KEY)).toBeNull();
    expect(loadLocalWatchlist()).toHaveLength(5);
  });

  it('compares the service spelling case-insensitively', async () => {
    answerWith({ status: 200, body: { items: [{ symbol: 'nvda' }, { other: 1 }] } });
    expect(await isInWatchlist('NVDA', true)).toBe(true);
    expect(await isInWatchlist('aapl', true)).toBe(false);
  });

  it('yields false for membership but raises for changes when the service is unreachable', async () => {
    failWith('could not connect');
    expect(await isInWatchlist('AAPL', true)).toBe(false);
    await expect(addToWatchlist('AAPL', true)).rejects.toBeInstanceOf(NativeHttpError);
    await expect(removeFromWatchlist('AAPL', true)).rejects.toBeInstanceOf(NativeHttpError);
  });
});
