// The files of packaging/deploy/ as shipped: the nginx site, with only its ports and
// certificate paths changed, serves HTTPS in front of two real instances, spreads requests
// over them and names each client to them; the systemd unit is one systemd reads without a
// complaint. Skipped, with the reason, where nginx, openssl or systemd-analyze is missing.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile, writeFile, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { findNginx, freePort, request, startCluster } from '../lib/cluster.mjs';
import { serviceBinary } from '../lib/service.mjs';

const run = promisify(execFile);
const deploy = resolve('packaging/deploy');
const has = (tool, args) => run(tool, args).then(() => true, () => false);

const nginx = await findNginx();
const skipSite = !nginx ? 'nginx is not installed' : !(await has('openssl', ['version'])) ? 'openssl is not installed' : false;
const skipUnit = (await has('systemd-analyze', ['--version'])) ? false : 'systemd-analyze is not installed';

// Each change must find its text exactly once, so that a site changed in shape fails here
// rather than being tested in some other form.
function replaceOnce(text, from, to) {
  const parts = text.split(from);
  assert.equal(parts.length, 2, `the site should hold ${JSON.stringify(from)} once`);
  return parts.join(to);
}

let cluster;
const name = 'orvane.example.com';

// The shipped site on loopback ports, with a certificate made for the test.
async function shippedSite(upstreams, folder) {
  await run('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', `/CN=${name}`,
    '-addext', `subjectAltName=DNS:${name}`, '-keyout', join(folder, 'key.pem'), '-out', join(folder, 'cert.pem')]);
  const httpPort = await freePort();
  const httpsPort = await freePort();
  let site = await readFile(join(deploy, 'orvane-service.nginx'), 'utf8');
  site = replaceOnce(site, 'server 127.0.0.1:3001 ', `server 127.0.0.1:${upstreams[0]} `);
  site = replaceOnce(site, 'server 127.0.0.1:3002 ', `server 127.0.0.1:${upstreams[1]} `);
  site = replaceOnce(site, 'listen 80;', `listen 127.0.0.1:${httpPort};`);
  site = replaceOnce(site, 'listen [::]:80;', '');
  site = replaceOnce(site, 'listen 443 ssl http2;', `listen 127.0.0.1:${httpsPort} ssl http2;`);
  site = replaceOnce(site, 'listen [::]:443 ssl http2;', '');
  site = replaceOnce(site, '/etc/ssl/orvane/fullchain.pem', join(folder, 'cert.pem'));
  site = replaceOnce(site, '/etc/ssl/orvane/privkey.pem', join(folder, 'key.pem'));
  const tls = { ca: await readFile(join(folder, 'cert.pem')), servername: name };
  const headers = { host: name };
  return {
    lines: site,
    httpPort,
    httpsPort,
    tls,
    headers,
    ready: async () => (await request(httpsPort, 'GET', '/api/status', { tls, headers }).catch(() => null))?.status === 200,
  };
}

before(async () => {
  if (skipSite) return;
  cluster = await startCluster({ nginx, site: shippedSite });
});

after(async () => {
  await cluster?.stop();
});

test('the nginx site redirects plain HTTP and serves HTTPS from both instances', { skip: skipSite }, async () => {
  const { httpPort, httpsPort, tls, headers } = cluster;
  const plain = await request(httpPort, 'GET', '/api/status?x=1', { headers });
  assert.equal(plain.status, 301);
  assert.equal(plain.headers.location, `https://${name}/api/status?x=1`);

  const secure = await request(httpsPort, 'GET', '/api/status', { tls, headers });
  assert.equal(secure.status, 200);
  assert.match(secure.headers['strict-transport-security'], /max-age=\d+/);
  for (let i = 0; i < 20; i++) await request(httpsPort, 'GET', '/api/quote/AAPL', { tls, headers });
  // Each instance logs the requests it answered (its log is written every 20 ms).
  for (const instance of cluster.instances) {
    for (let waited = 0; !/GET \/api\/quote\/AAPL 200/.test(instance.log) && waited < 2000; waited += 50) {
      await new Promise((r) => setTimeout(r, 50));
    }
    assert.match(instance.log, /GET \/api\/quote\/AAPL 200/, `instance ${instance.port}`);
  }
  // A body as large as a batch of holdings passes the proxy.
  const { token } = (await request(httpsPort, 'POST', '/api/register', { tls, headers, body: { email: 'site@example.com', password: 'through the site' } })).json;
  const rows = Array.from({ length: 10000 }, (_, i) => ({ symbol: 'SPY', shares: 1, costBasis: 2, purchasedAt: '2024-05-01T00:00:00.000Z', notes: `row ${i} of a large batch` }));
  const batch = await request(httpsPort, 'POST', '/api/portfolio/holdings/batch', { tls, headers, token, body: { holdings: rows } });
  assert.equal(batch.status, 201, JSON.stringify(batch.json).slice(0, 200));
});

test('the site names each client to the instances, whatever address the client claims', { skip: skipSite }, async () => {
  const { httpsPort, tls, headers } = cluster;
  await request(httpsPort, 'POST', '/api/register', { tls, headers, body: { email: 'named@example.com', password: 'the right one' } });
  const signIn = (password, localAddress, claimed) =>
    request(httpsPort, 'POST', '/api/auth/token', {
      tls,
      localAddress,
      headers: { ...headers, ...(claimed ? { 'x-forwarded-for': claimed } : {}) },
      body: { email: 'named@example.com', password },
    });
  // Each guess claims another address; the site appends the real one, which is counted.
  for (let i = 0; i < 5; i++) assert.equal((await signIn('a guess', '127.0.0.7', `192.0.2.${i + 1}`)).status, 401);
  assert.equal((await signIn('the right one', '127.0.0.7', '192.0.2.99')).status, 429);
  assert.equal((await signIn('the right one', '127.0.0.8')).status, 200);
});

test('systemd reads the unit without a complaint', { skip: skipUnit }, async () => {
  const folder = await mkdtemp(join(tmpdir(), 'orvane-unit-'));
  try {
    // The built binary where the package puts it; the manual page is not installed here.
    let unit = await readFile(join(deploy, 'orvane-service@.service'), 'utf8');
    unit = unit.replace('ExecStart=/usr/bin/orvane-service', `ExecStart=${serviceBinary}`).replace(/^Documentation=.*$/m, '');
    const file = join(folder, 'orvane-service@3001.service');
    await writeFile(file, unit);
    const { stdout, stderr } = await run('systemd-analyze', ['verify', file]).catch((error) => error);
    assert.equal(`${stdout}${stderr}`.trim(), '');
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
});
