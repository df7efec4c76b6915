import { beforeEach, describe, expect, it, vi } from 'vitest';
import { answerWith, requests, type FakeAnswer, type RecordedRequest } from '../testing/fake-http';
import { resetFakes } from '../testing/reset';
import { createLocalList } from './local-lists';
import { storeToken } from './token-store';
import {
  addSymbolToList,
  createList,
  deleteList,
  listMemberships,
  loadListSymbols,
  loadWatchlists,
  removeSymbolFromList,
  renameList,
  type ListSummary,
} from './watchlists';

vi.mock('../native/http', () => import('../testing/fake-http'));
vi.mock('../native/secrets', () => import('../testing/fake-secrets'));

const BASE = 'http://localhost:3000';
const sent = () =>
  requests.map((r) => [r.method, r.url.slice(BASE.length), r.headers.authorization ?? null, r.body ?? null]);
const path = (r: RecordedRequest) => `${r.method} ${r.url.slice(BASE.length)}`;

const DEFAULT: ListSummary = { id: '1', name: 'Watchlist', isDefault: true };
const IDEAS: ListSummary = { id: '7', name: 'Ideas', isDefault: false };

beforeEach(() => {
  resetFakes();
  storeToken('tok');
});

describe('account lists', () => {
  it('lists by position, the default first among equals, ids as text', async () => {
    answerWith({
      status: 200,
      body: {
        lists: [
          { id: 9, name: 'Banks', position: 2, isDefault: false },
          { id: 7, name: 'Ideas', position: 1, isDefault: false },
          { id: 1, name: 'Watchlist', position: 0, isDefault: true },
          { id: 'odd', position: 3 },
        ],
      },
    });
    expect(await loadWatchlists(true)).toEqual({
      lists: [DEFAULT, IDEAS, { id: '9', name: 'Banks', isDefault: false }],
      canCreate: true,
    });
    expect(sent()).toEqual([['GET', '/api/watchlists', 'Bearer tok', null]]);
  });

  it('takes a service without list routes (404) for an account with its one list, and lets other failures through', async () => {
    answerWith({ status: 404, statusText: 'Not Found', body: { error: 'no route' } });
    expect(await loadWatchlists(true)).toEqual({
      lists: [{ id: 'default', name: 'Watchlist', isDefault: true }],
      canCreate: false,
    });
    answerWith({ status: 500, statusText: 'Internal Server Error', body: { error: 'db down' } });
    await expect(loadWatchlists(true)).rejects.toThrow('500 Internal Server Error — db down');
  });

  it('keeps the default list on its old path and names every other list by its id', async () => {
    answerWith((request) => ({
      status: 200,
      body: request.method === 'GET' ? { items: [{ symbol: path(request).includes('/7/') ? 'amd' : 'AAPL' }] } : {},
    }));
    expect(await loadListSymbols(DEFAULT, true)).toEqual(['AAPL']);
    expect(await loadListSymbols(IDEAS, true)).toEqual(['amd']);
    await addSymbolToList(DEFAULT, 'ibm', true);
    await addSymbolToList(IDEAS, 'ibm', true);
    await removeSymbolFromList(DEFAULT, 'BRK B', true);
    await removeSymbolFromList(IDEAS, 'amd', true);
    expect(sent()).toEqual([
      ['GET', '/api/watchlist/items', 'Bearer tok', null],
      ['GET', '/api/watchlists/7/items', 'Bearer tok', null],
      ['POST', '/api/watchlist/items', 'Bearer tok', '{"symbol":"IBM"}'],
      ['POST', '/api/watchlists/7/items', 'Bearer tok', '{"symbol":"IBM"}'],
      ['DELETE', '/api/watchlist/items?symbol=BRK%20B', 'Bearer tok', null],
      // Removal sends the symbol as the service listed it.
      ['DELETE', '/api/watchlists/7/items?symbol=amd', 'Bearer tok', null],
    ]);
  });

  it('creates, renames and deletes with trimmed names, and refuses a blank name before sending', async () => {
    answerWith((request) => ({
      status: request.method === 'POST' ? 201 : 200,
      body: {
        list: { id: 12, name: 'Energy', position: 3, isDefault: false },
        removed: { id: 7, name: 'Ideas', position: 1, isDefault: false },
      },
    }));
    expect(await createList('  Energy ', true)).toEqual({ id: '12', name: 'Energy', isDefault: false });
    await renameList(IDEAS, ' Tech ', true);
    await deleteList(IDEAS, true);
    await expect(createList('   ', true)).rejects.toThrow('Name must be 1 to 40 characters');
    await expect(deleteList(DEFAULT, true)).rejects.toThrow('The default list cannot be deleted');
    expect(sent()).toEqual([
      ['POST', '/api/watchlists', 'Bearer tok', '{"name":"Energy"}'],
      ['PATCH', '/api/watchlists/7', 'Bearer tok', '{"name":"Tech"}'],
      ['DELETE', '/api/watchlists/7', 'Bearer tok', null],
    ]);
  });

  it.each([
    [409, 'Conflict', 'A list with this name already exists'],
    [400, 'Bad Request', 'This list is full'],
  ])('passes a refusal %i on with the service text', async (status, statusText, error) => {
    answerWith({ status, statusText, body: { error } });
    await expect(createList('Ideas', true)).rejects.toThrow(`${status} ${statusText} — ${error}`);
    await expect(addSymbolToList(IDEAS, 'AMD', true)).rejects.toThrow(error);
  });
});

describe('memberships', () => {
  it('tells for each list whether it holds the symbol, letter case aside; a list that fails holds it not', async () => {
    const answers: Record<string, FakeAnswer> = {
      'GET /api/watchlists': {
        status: 200,
        body: {
          lists: [
            { id: 1, name: 'Watchlist', position: 0, isDefault: true },
            { id: 7, name: 'Ideas', position: 1, isDefault: false },
            { id: 8, name: 'Broken', position: 2, isDefault: false },
          ],
        },
      },
      'GET /api/watchlist/items': { status: 200, body: { items: [{ symbol: 'MSFT' }] } },
      'GET /api/watchlists/7/items': { status: 200, body: { items: [{ symbol: 'amd' }] } },
      'GET /api/watchlists/8/items': { status: 500, body: { error: 'db down' } },
    };
    answerWith((request) => answers[path(request)] ?? { status: 404 });
    expect(await listMemberships('AMD', true)).toEqual([
      { list: DEFAULT, holds: false },
      { list: IDEAS, holds: true },
      { list: { id: '8', name: 'Broken', isDefault: false }, holds: false },
    ]);
  });

  it("signed out, reads this machine's lists without a request", async () => {
    const ideas = createLocalList('Ideas');
    await addSymbolToList({ id: ideas.id, name: 'Ideas', isDefault: false }, 'amd', false);
    expect((await listMemberships('amd', false)).map((m) => [m.list.name, m.holds])).toEqual([
      ['Watchlist', false],
      ['Ideas', true],
    ]);
    expect(requests).toEqual([]);
  });
});
