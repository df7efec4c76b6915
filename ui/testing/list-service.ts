// A small stand-in for the service's watchlist routes, holding its lists in memory, so that
// view tests can walk through creating, filling and deleting lists as the service would
// answer them. Paths it does not know answer 404, as an older service's would.
import type { FakeAnswer, RecordedRequest } from './fake-http';

export interface FakeList {
  id: number;
  name: string;
  isDefault: boolean;
  symbols: string[];
}

export interface ListServiceOptions {
  /** The lists the account starts with; the first is the default. Absent: no list routes at all. */
  lists?: Array<{ name: string; symbols?: string[] }>;
  /** Answers that replace the service's own, by "METHOD /path". */
  refuse?: Record<string, FakeAnswer>;
}

export interface ListService {
  answer: (request: RecordedRequest) => FakeAnswer | undefined;
  lists: FakeList[];
}

const json = (status: number, body: unknown): FakeAnswer => ({ status, body });
const refusal = (status: number, statusText: string, error: string): FakeAnswer => ({
  status,
  statusText,
  body: { error },
});

export function listService({ lists, refuse = {} }: ListServiceOptions): ListService {
  const state: FakeList[] = (lists ?? [{ name: 'Watchlist' }]).map((l, index) => ({
    id: index + 1,
    name: l.name,
    isDefault: index === 0,
    symbols: [...(l.symbols ?? [])],
  }));
  let nextId = state.length + 1;
  const withRoutes = lists !== undefined;
  const wire = (l: FakeList) => ({ id: l.id, name: l.name, position: state.indexOf(l), isDefault: l.isDefault });
  const items = (l: FakeList) => json(200, { items: l.symbols.map((symbol) => ({ symbol })) });
  const taken = (name: string, except?: FakeList) =>
    state.some((l) => l !== except && l.name.toLowerCase() === name.toLowerCase());

  const itemRoutes = (request: RecordedRequest, list: FakeList, query: URLSearchParams) => {
    if (request.method === 'GET') return items(list);
    if (request.method === 'POST') {
      const symbol = String(JSON.parse(request.body ?? '{}').symbol).toUpperCase();
      if (!list.symbols.includes(symbol)) list.symbols.push(symbol);
      return json(201, { item: { symbol } });
    }
    const symbol = query.get('symbol') ?? '';
    list.symbols = list.symbols.filter((s) => s !== symbol.toUpperCase());
    return json(200, { removed: { symbol } });
  };

  const answer = (request: RecordedRequest): FakeAnswer | undefined => {
    const url = new URL(request.url);
    const path = url.pathname;
    const own = refuse[`${request.method} ${path}`];
    if (own) return own;
    if (path === '/api/watchlist/items') return itemRoutes(request, state[0], url.searchParams);
    if (!path.startsWith('/api/watchlists')) return undefined;
    if (!withRoutes) return refusal(404, 'Not Found', 'not found');
    if (path === '/api/watchlists') {
      if (request.method === 'GET') return json(200, { lists: state.map(wire) });
      const name = String(JSON.parse(request.body ?? '{}').name).trim();
      if (taken(name)) return refusal(409, 'Conflict', 'A list with this name already exists');
      const list: FakeList = { id: nextId++, name, isDefault: false, symbols: [] };
      state.push(list);
      return json(201, { list: wire(list) });
    }
    const [, id, rest] = /^\/api\/watchlists\/([^/]+)(\/items)?$/.exec(path) ?? [];
    const list = state.find((l) => String(l.id) === id);
    if (!list) return refusal(404, 'Not Found', 'no list with this id');
    if (rest) return itemRoutes(request, list, url.searchParams);
    if (request.method === 'PATCH') {
      const name = String(JSON.parse(request.body ?? '{}').name).trim();
      if (taken(name, list)) return refusal(409, 'Conflict', 'A list with this name already exists');
      list.name = name;
      return json(200, { list: wire(list) });
    }
    if (list.isDefault) return refusal(400, 'Bad Request', 'The default list cannot be deleted');
    state.splice(state.indexOf(list), 1);
    return json(200, { removed: wire(list) });
  };
  return { answer, lists: state };
}
