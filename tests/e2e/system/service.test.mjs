// The whole chain: the real window's bridge, the shell's HTTP client and the real
// orvane-service with demo data (tests/e2e/lib/service.mjs says where it listens). What the interface's request core sends, the service answers.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { pageCall } from '../lib/page-bridge.mjs';
import { serviceOrigin } from '../lib/service.mjs';
import { startServiceAndShell, stopServiceAndShell } from '../lib/scenario.mjs';

let service;
let s;

// One request the way ui/native/http.ts makes it: JSON text in, status and JSON text out.
const requestScript = `
  const [origin, method, path, body, token, done] = arguments;
  ${pageCall}
  (async () => {
    const headers = [];
    if (body !== null) headers.push(['content-type', 'application/json']);
    if (token) headers.push(['authorization', 'Bearer ' + token]);
    const data = body === null ? null : btoa(unescape(encodeURIComponent(JSON.stringify(body))));
    const answer = await fetchBytes({ method, url: origin + path, headers, data });
    const head = answer.head;
    return { ok: true, status: head.status, statusText: head.statusText, json: JSON.parse(new TextDecoder().decode(answer.body)) };
  })().then(done, (e) => done({ ok: false, error: e.message }));
`;

async function request(method, path, { body = null, token = null } = {}) {
  const r = await s.executeAsync(requestScript, [serviceOrigin, method, path, body, token]);
  assert.equal(r.ok, true, r.error);
  return r;
}

before(async () => {
  ({ service, s } = await startServiceAndShell());
});

after(() => stopServiceAndShell({ s, service }));

test('market reads arrive with encoded symbols intact', async () => {
  const quote = await request('GET', '/api/quote/%5EGSPC');
  assert.equal(quote.status, 200);
  assert.equal(quote.json.quote.symbol, '^GSPC');
  assert.equal(typeof quote.json.quote.regularMarketPrice, 'number');

  const batch = await request('GET', '/api/quote/batch?symbols=AAPL,CL%3DF,%5ETNX');
  assert.deepEqual(batch.json.quotes.map((q) => q.symbol).sort(), ['AAPL', 'CL=F', '^TNX']);

  const chart = await request('GET', '/api/quote/AAPL/chart?range=5d');
  const times = chart.json.points.map((p) => p.t);
  assert.ok(times.length > 10);
  assert.deepEqual(times, [...times].sort((a, b) => a - b));
});

test('an account signs up, is recognised by its token and keeps a watchlist', async () => {
  const email = `system-${Date.now()}@example.com`;
  const registered = await request('POST', '/api/register', { body: { email, password: 'correct horse battery' } });
  assert.ok(registered.status >= 200 && registered.status < 300);
  const { token } = registered.json;
  assert.equal(typeof token, 'string');

  const me = await request('GET', '/api/auth/me', { token });
  assert.equal(me.json.user.email, email);

  await request('POST', '/api/watchlist/items', { body: { symbol: 'MSFT' }, token });
  const list = await request('GET', '/api/watchlist/items', { token });
  assert.deepEqual(list.json.items.map((i) => i.symbol), ['MSFT']);
});

test('a refused token reads as the standard phrase with the service error text', async () => {
  const r = await request('GET', '/api/auth/me', { token: 'not-a-token' });
  assert.equal(r.status, 401);
  assert.equal(r.statusText, 'Unauthorized');
  assert.equal(typeof r.json.error, 'string');
  assert.notEqual(r.json.error, '');
});
