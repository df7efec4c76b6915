// Two orvane-service instances on one database behind nginx (tests/e2e/lib/cluster.mjs): any
// instance answers for any account, the sign-in throttle and sign-outs reach every instance,
// and crashing instances while clients write loses no write that was acknowledged. Runs on
// PostgreSQL when ORVANE_TEST_POSTGRES_URL names a server (scripts/pg-sandbox), else on one
// SQLite file; skipped, with the reason, only when nginx is not installed.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { findNginx, request, startCluster } from '../lib/cluster.mjs';

const nginx = await findNginx();
const skip = nginx ? false : 'nginx is not installed (scripts/install-deps installs nginx-light)';

let cluster;
let a;
let b;

before(async () => {
  if (skip) return;
  cluster = await startCluster({ nginx });
  [a, b] = cluster.instances;
  console.log(`two instances on ${cluster.kind} behind nginx on port ${cluster.proxyPort}`);
});

after(async () => {
  await cluster?.stop();
});

const signIn = (port, email, password, headers = {}, localAddress = undefined) =>
  request(port, 'POST', '/api/auth/token', { body: { email, password }, headers, localAddress });

const holding = (notes) => ({ symbol: 'MSFT', shares: 2, costBasis: 300, purchasedAt: '2024-05-01T00:00:00.000Z', notes });

test('an account registered on one instance signs in on the other, and its holdings are one list', { skip }, async () => {
  const registered = await request(a.port, 'POST', '/api/register', { body: { email: 'both@example.com', password: 'both sides pass' } });
  assert.equal(registered.status, 201, JSON.stringify(registered.json));
  const signedIn = await signIn(b.port, 'both@example.com', 'both sides pass');
  assert.equal(signedIn.status, 200, JSON.stringify(signedIn.json));
  const { token } = signedIn.json;
  assert.equal((await request(a.port, 'GET', '/api/auth/me', { token })).json.user.email, 'both@example.com');

  const added = await request(b.port, 'POST', '/api/portfolio/holdings', { token, body: holding('added on b') });
  assert.equal(added.status, 201, JSON.stringify(added.json));
  const listed = await request(a.port, 'GET', '/api/portfolio/holdings', { token });
  assert.deepEqual(listed.json.holdings.map((h) => [h.id, h.notes]), [[added.json.holding.id, 'added on b']]);
  // And through the proxy, whichever instance it picks.
  for (let i = 0; i < 4; i++) {
    const proxied = await request(cluster.proxyPort, 'GET', '/api/portfolio/holdings', { token });
    assert.equal(proxied.json.holdings.length, 1);
  }
});

test('the sign-in throttle counts failures on both instances for the client the proxy names', { skip }, async () => {
  await request(a.port, 'POST', '/api/register', { body: { email: 'guarded@example.com', password: 'the right one' } });
  // Straight to the instances, as the proxy would send them: five failures for one client,
  // split over the two, block that client on both.
  const client = { 'x-forwarded-for': '203.0.113.9' };
  for (const port of [a.port, b.port, a.port, b.port, a.port]) {
    assert.equal((await signIn(port, 'guarded@example.com', 'a guess', client)).status, 401);
  }
  for (const port of [a.port, b.port]) {
    const refused = await signIn(port, 'guarded@example.com', 'the right one', client);
    assert.equal(refused.status, 429, `instance ${port}: ${JSON.stringify(refused.json)}`);
  }
  assert.equal((await signIn(b.port, 'guarded@example.com', 'the right one', { 'x-forwarded-for': '203.0.113.10' })).status, 200);

  // Through nginx, which names the address each client connects from.
  for (let i = 0; i < 5; i++) {
    assert.equal((await signIn(cluster.proxyPort, 'guarded@example.com', 'a guess', {}, '127.0.0.5')).status, 401);
  }
  assert.equal((await signIn(cluster.proxyPort, 'guarded@example.com', 'the right one', {}, '127.0.0.5')).status, 429);
  assert.equal((await signIn(cluster.proxyPort, 'guarded@example.com', 'the right one', {}, '127.0.0.6')).status, 200);
});

test('a token signed out through one instance is refused by the other within a second', { skip }, async () => {
  const { token } = (await request(a.port, 'POST', '/api/register', { body: { email: 'leaving@example.com', password: 'leaving soon' } })).json;
  const other = (await signIn(a.port, 'leaving@example.com', 'leaving soon')).json.token;
  // Both instances have seen (and may hold) the token.
  assert.equal((await request(a.port, 'GET', '/api/auth/me', { token })).status, 200);
  assert.equal((await request(b.port, 'GET', '/api/auth/me', { token })).status, 200);

  const signedOut = await request(a.port, 'POST', '/api/auth/signout', { token });
  assert.equal(signedOut.status, 204, JSON.stringify(signedOut.json));
  // What must hold: no request sent more than a second after the sign-out is let through.
  // A request's own wait for the database (a busy shared file) does not count against that.
  const start = Date.now();
  let status = 200;
  let lastAcceptedSentAfter = 0;
  while (status === 200 && Date.now() - start < 5000) {
    const sentAfter = Date.now() - start;
    status = (await request(b.port, 'GET', '/api/auth/me', { token })).status;
    if (status === 200) lastAcceptedSentAfter = sentAfter;
  }
  assert.equal(status, 401);
  assert.ok(lastAcceptedSentAfter <= 1000, `the other instance still accepted the token ${lastAcceptedSentAfter} ms after the sign-out`);
  assert.equal((await request(a.port, 'GET', '/api/auth/me', { token })).status, 401);
  // Only that token: the account's other session stays.
  assert.equal((await request(b.port, 'GET', '/api/auth/me', { token: other })).status, 200);
});

test('instances killed and restarted while 16 clients write lose no acknowledged write', { skip, timeout: 120000 }, async () => {
  const { token } = (await request(a.port, 'POST', '/api/register', { body: { email: 'writer@example.com', password: 'many writes' } })).json;
  const acknowledged = new Map(); // notes -> id
  const uncertain = new Set(); // writes whose answer never came: either way is right
  let writing = true;
  const refusals = new Map(); // status or error -> count
  const refused = (why) => refusals.set(why, (refusals.get(why) ?? 0) + 1);

  const writer = async (client) => {
    const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
    for (let n = 0; writing; n++) {
      const notes = `client ${client} write ${n}`;
      try {
        const answer = await request(cluster.proxyPort, 'POST', '/api/portfolio/holdings', { token, agent, body: holding(notes) });
        if (answer.status === 201) {
          assert.equal(answer.json.holding.notes, notes);
          acknowledged.set(notes, answer.json.holding.id);
        } else {
          // nginx's 502 when the instance died with the request, never retried elsewhere.
          assert.ok([502, 503, 504].includes(answer.status), `${answer.status} ${JSON.stringify(answer.json)}`);
          uncertain.add(notes);
          refused(answer.status);
        }
      } catch (error) {
        uncertain.add(notes);
        refused(error.code ?? error.message);
      }
    }
    agent.destroy();
  };
  const writers = Array.from({ length: 16 }, (_, client) => writer(client));

  // Kill -9 one instance at a time, at varying moments, and bring it back. nginx sends what
  // the dead one cannot take to the other; a write in flight on it is answered 502.
  let kills = 0;
  const deadline = Date.now() + 8000;
  try {
    while (Date.now() < deadline) {
      const victim = cluster.instances[kills % 2];
      await victim.kill9();
      kills++;
      await new Promise((r) => setTimeout(r, 100));
      await victim.start();
      await new Promise((r) => setTimeout(r, 150 + ((kills * 97) % 300)));
    }
  } finally {
    writing = false;
    await Promise.all(writers);
  }
  assert.ok(kills >= 10, `only ${kills} kills`);
  assert.ok(acknowledged.size > 200, `only ${acknowledged.size} writes were acknowledged`);

  const listed = (await request(cluster.proxyPort, 'GET', '/api/portfolio/holdings', { token })).json.holdings;
  const stored = new Map(listed.map((h) => [h.notes, h.id]));
  const lost = [...acknowledged].filter(([notes, id]) => stored.get(notes) !== id);
  assert.deepEqual(lost, [], `${lost.length} acknowledged writes are missing`);
  // Nothing was stored twice or out of nowhere, and ids stayed unique.
  const unexplained = listed.filter((h) => !acknowledged.has(h.notes) && !uncertain.has(h.notes));
  assert.deepEqual(unexplained, []);
  assert.equal(stored.size, listed.length);
  assert.equal(new Set(listed.map((h) => h.id)).size, listed.length);
  const cut = [...refusals].map(([why, n]) => `${n} × ${why}`).join(', ');
  console.log(`${kills} kills, ${acknowledged.size} writes acknowledged; refused or cut: ${cut || 'none'}; of those stored: ${listed.length - acknowledged.size}`);
});
