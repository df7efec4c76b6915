// The native HTTP client through the real bridge of the real window, against a local
// service at http://localhost:3000 (the allow-list's development pattern).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openShell } from '../lib/shell.mjs';
import { startLocalService } from './local-service.mjs';
import { pageCall } from '../lib/page-bridge.mjs';

let s;
let service;

// Runs one whole request in the page as ui/native/http.ts does: open, send (with the
// first chunk), read the rest. Also tells how the bytes crossed into the page.
const fetchScript = `
  const [request, done] = arguments;
  ${pageCall}
  const details = [];
  const onReply = (event) => details.push(typeof event.detail === 'string' ? 'text'
    : event.detail.bytes instanceof ArrayBuffer ? 'bytes' : 'other');
  window.addEventListener('orvane-bridge-reply', onReply);
  (async () => {
    const { head, body, calls } = await fetchBytes(request);
    let sum = 0;
    for (let i = 0; i < body.length; i++) sum = (sum + body[i]) % 65521;
    const text = new TextDecoder().decode(body.subarray(0, 100000));
    return { ok: true, status: head.status, statusText: head.statusText, url: head.url, headers: head.headers, size: body.length, text, sum, calls, details };
  })().then(done, (e) => done({ ok: false, error: e.message })).finally(() => window.removeEventListener('orvane-bridge-reply', onReply));
`;
const nativeFetch = (request) => s.executeAsync(fetchScript, [request]);

before(async () => {
  service = await startLocalService(3000);
  s = await openShell();
});
after(async () => {
  await s?.close();
  await service?.close();
});

test('a JSON request goes out with the shell origin and comes back whole', async () => {
  const r = await nativeFetch({
    method: 'POST',
    url: 'http://localhost:3000/api/echo',
    headers: [['content-type', 'application/json'], ['cookie', 'forged=1']],
    data: btoa('{"a":1}'),
  });
  assert.equal(r.ok, true, r.error);
  assert.equal(r.status, 200);
  assert.equal(r.statusText, 'OK');
  const echoed = JSON.parse(r.text);
  assert.equal(echoed.body, '{"a":1}');
  assert.equal(echoed.headers.origin, 'orvane://app');
  assert.equal(echoed.headers.cookie, undefined);
  assert.match(echoed.headers['user-agent'], /^libcurl\//);
});

test('a small answer takes one send, and every chunk crosses as bytes, not text', async () => {
  const small = await nativeFetch({ url: 'http://localhost:3000/api/quote' });
  assert.equal(small.ok, true, small.error);
  assert.deepEqual(small.calls, ['http.fetch', 'http.fetch_send']);
  assert.equal(JSON.parse(small.text).symbol, 'NVDA');
  assert.deepEqual(small.details.slice(-1), ['bytes']);
  // A large body: the send brings its first chunk, reads bring the rest, all as bytes.
  const large = await nativeFetch({ url: `http://localhost:3000/bytes/${9 << 20}` });
  assert.equal(large.ok, true, large.error);
  assert.equal(large.size, 9 << 20);
  assert.equal(large.calls[1], 'http.fetch_send');
  assert.ok(large.calls.slice(2).every((op) => op === 'http.fetch_read_body'), large.calls.join());
  // fetch answers text (its id); the send and every read answer bytes.
  assert.deepEqual(large.details, ['text', ...large.calls.slice(1).map(() => 'bytes')]);
});

test('the status text is the standard phrase, not the server’s', async () => {
  const r = await nativeFetch({ url: 'http://localhost:3000/unauthorized' });
  assert.equal(r.status, 401);
  assert.equal(r.statusText, 'Unauthorized');
  assert.equal(JSON.parse(r.text).error, 'bad token');
});

test('URLs outside the allow-list are refused before any connection', async () => {
  const before = service.seen.length;
  for (const url of ['http://127.0.0.1:3000/api/quote', 'https://localhost:3000/api/quote', 'http://localhost:3001/x']) {
    const r = await nativeFetch({ url });
    assert.equal(r.ok, false, url);
    assert.ok(r.error.includes(url), r.error);
  }
  const other = await nativeFetch({ url: 'ftp://localhost:3000/x' });
  assert.match(other.error, /ftp/);
  assert.equal(service.seen.length, before);
});

test('ten redirects are followed, an eleventh fails', async () => {
  const ten = await nativeFetch({ url: 'http://localhost:3000/redirect/10' });
  assert.equal(ten.ok, true, ten.error);
  assert.equal(ten.url, 'http://localhost:3000/api/quote');
  const eleven = await nativeFetch({ url: 'http://localhost:3000/redirect/11' });
  assert.equal(eleven.ok, false);
});

test('large bodies arrive in chunks, byte for byte', async () => {
  const n = 3 * 1024 * 1024 + 7;
  const r = await nativeFetch({ url: `http://localhost:3000/bytes/${n}` });
  assert.equal(r.ok, true, r.error);
  assert.equal(r.size, n);
  let sum = 0;
  for (let i = 0; i < n; i++) sum = (sum + ((i * 31) & 255)) % 65521;
  assert.equal(r.sum, sum);
});

test('a cookie set by a response is sent back by the shell', async () => {
  await nativeFetch({ url: 'http://localhost:3000/login' });
  const r = await nativeFetch({ url: 'http://localhost:3000/api/echo' });
  assert.equal(JSON.parse(r.text).headers.cookie, 'sid=e2e');
});

test('the credential store keeps the token in the session keyring', async () => {
  const call = (op, args) =>
    s.executeAsync(
      `const [op, args, done] = arguments; ${pageCall}
       call(op, args).then((value) => done({ ok: true, value }), (e) => done({ ok: false, error: e.message }));`,
      [op, args],
    );
  const name = 'orvane-app-desktop:token';
  assert.equal((await call('secrets.set', { name, value: 'e2e-token' })).ok, true);
  assert.equal((await call('secrets.get', { name })).value, 'e2e-token');
  assert.equal((await call('secrets.delete', { name })).ok, true);
  assert.equal((await call('secrets.get', { name })).value, null);
});
