// Several orvane-service processes sharing one database behind nginx on loopback, as
// packaging/deploy/ runs them: nginx spreads requests over the instances, keeps connections
// to them alive and names each client in X-Forwarded-For, which the instances trust from
// 127.0.0.1 only. Everything lives in one temporary folder (nginx's configuration, pid and
// logs, the instances' data) and is ended by pid.
//
// The database: a fresh database in the PostgreSQL server that ORVANE_TEST_POSTGRES_URL names
// (scripts/pg-sandbox starts a throw-away one), else one SQLite file that every instance opens.
import { execFile, spawn } from 'node:child_process';
import { once } from 'node:events';
import { chmod, mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import http from 'node:http';
import https from 'node:https';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { serviceBinary } from './service.mjs';

const run = promisify(execFile);

/** Where nginx is, or null when it is not installed. */
export async function findNginx() {
  for (const candidate of [process.env.ORVANE_NGINX, '/usr/sbin/nginx', '/usr/bin/nginx']) {
    if (!candidate) continue;
    try {
      await run(candidate, ['-v']);
      return candidate;
    } catch {
      // not this one
    }
  }
  return null;
}

/** A loopback port free at the moment of asking. */
export async function freePort() {
  const server = createServer();
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  server.close();
  await once(server, 'close');
  return port;
}

/**
 * The shared database: { kind, args, drop() }, args being what each instance is started with.
 * On PostgreSQL a database of its own is created in the sandbox server and dropped at the end.
 */
export async function shareDatabase(folder) {
  const server = process.env.ORVANE_TEST_POSTGRES_URL;
  if (server) {
    const name = `orvane_cluster_${process.pid}_${Date.now()}`;
    await run('psql', [server, '-v', 'ON_ERROR_STOP=1', '-qc', `CREATE DATABASE ${name}`]);
    const url = new URL(server);
    url.pathname = `/${name}`;
    return {
      kind: 'postgresql',
      args: ['--database', url.toString()],
      drop: () => run('psql', [server, '-qc', `DROP DATABASE IF EXISTS ${name} WITH (FORCE)`]),
    };
  }
  // The default database of a data folder, sqlite:<folder>/orvane.db.
  const shared = join(folder, 'shared');
  await mkdir(shared, { mode: 0o700 });
  return { kind: 'sqlite', args: ['--data-dir', shared], drop: async () => {} };
}

/** One instance on a fixed port, so that nginx finds it again after a restart. */
class Instance {
  constructor(port, args) {
    this.port = port;
    this.args = args;
    this.child = null;
    this.log = '';
  }

  async start() {
    const child = spawn(
      serviceBinary,
      ['--listen', `127.0.0.1:${this.port}`, '--market', 'demo', '--trust-forwarded-for', '127.0.0.1/32', ...this.args],
      { stdio: ['ignore', 'ignore', 'pipe'] },
    );
    this.child = child;
    this.exited = once(child, 'exit');
    let seen = '';
    await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`instance ${this.port} did not start: ${seen}`)), 15000);
      child.stderr.on('data', (chunk) => {
        seen += chunk;
        if (seen.length < 100000) this.log += chunk;
        if (seen.includes('listening on')) {
          clearTimeout(timer);
          resolve();
        }
      });
      const early = (code, signal) => {
        clearTimeout(timer);
        reject(new Error(`instance ${this.port} exited (${code ?? signal}): ${seen}`));
      };
      child.once('exit', early);
      this.started = () => child.off('exit', early);
    });
    this.started();
  }

  get running() {
    return this.child !== null && this.child.exitCode === null && this.child.signalCode === null;
  }

  /** Ends the process as a crash would: no request in flight is finished. */
  async kill9() {
    if (!this.running) return;
    this.child.kill('SIGKILL');
    await this.exited;
  }

  async stop() {
    if (!this.running) return;
    this.child.kill('SIGTERM');
    await this.exited;
  }
}

// nginx's main configuration around the http block's own lines, everything in the folder.
function nginxConfig(folder, httpLines) {
  return `worker_processes 2;
daemon off;
pid ${folder}/nginx.pid;
error_log ${folder}/error.log warn;
events { worker_connections 2048; }
http {
  access_log off;
  client_body_temp_path ${folder}/tmp/body;
  proxy_temp_path ${folder}/tmp/proxy;
  fastcgi_temp_path ${folder}/tmp/fastcgi;
  uwsgi_temp_path ${folder}/tmp/uwsgi;
  scgi_temp_path ${folder}/tmp/scgi;
${httpLines}
}
`;
}

// The proxy of the tests: the deployed site's upstream and proxying, in plain HTTP on a port.
async function loopbackSite(upstreams) {
  const proxyPort = await freePort();
  const lines = `  upstream orvane_service {
    least_conn;
${upstreams.map((p) => `    server 127.0.0.1:${p} max_fails=0;`).join('\n')}
    keepalive 64;
    keepalive_requests 100000;
    keepalive_timeout 25s;
  }
  server {
    listen 127.0.0.1:${proxyPort};
    client_max_body_size 4m;
    keepalive_requests 100000;
    location / {
      proxy_pass http://orvane_service;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header Host $host;
      proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;
      proxy_connect_timeout 2s;
      proxy_read_timeout 30s;
      proxy_next_upstream error timeout http_502 http_503;
      proxy_next_upstream_tries 2;
    }
  }`;
  return {
    lines,
    proxyPort,
    ready: async () => (await request(proxyPort, 'GET', '/api/status').catch(() => null))?.status === 200,
  };
}

/**
 * Starts `count` instances on one database and nginx in front of them. Yields
 * { kind, instances, folder, stop(), ...site }; instances[i].kill9() and .start() crash and
 * restart one. site(upstreamPorts, folder) gives nginx's http block lines and ready(), a
 * check that it serves, and whatever else its caller needs (by default the loopback proxy
 * above, with its proxyPort).
 */
export async function startCluster({ nginx, count = 2, args = [], site = loopbackSite } = {}) {
  const folder = await mkdtemp(join(tmpdir(), 'orvane-cluster-'));
  // nginx's workers drop root's rights: they must reach their temporary folders.
  await chmod(folder, 0o755);
  await mkdir(join(folder, 'tmp'));
  const database = await shareDatabase(folder);
  const instances = [];
  let nginxChild = null;
  const stop = async () => {
    if (nginxChild && nginxChild.exitCode === null && nginxChild.signalCode === null) {
      const exited = once(nginxChild, 'exit');
      nginxChild.kill('SIGTERM');
      await exited;
    }
    await Promise.all(instances.map((instance) => instance.stop()));
    await database.drop().catch(() => {});
    await rm(folder, { recursive: true, force: true });
  };
  try {
    for (let i = 0; i < count; i++) {
      const instance = new Instance(await freePort(), [...database.args, ...args]);
      instances.push(instance);
      // One after the other: the first applies the migrations.
      await instance.start();
    }
    const { lines, ready, ...served } = await site(instances.map((i) => i.port), folder);
    await writeFile(join(folder, 'nginx.conf'), nginxConfig(folder, lines));
    nginxChild = spawn(nginx, ['-p', folder, '-c', join(folder, 'nginx.conf')], { stdio: ['ignore', 'ignore', 'pipe'] });
    let nginxLog = '';
    nginxChild.stderr.on('data', (chunk) => (nginxLog += chunk));
    for (let tries = 0; !(await ready()); tries++) {
      if (tries > 100 || nginxChild.exitCode !== null) throw new Error(`nginx did not start: ${nginxLog}`);
      await new Promise((r) => setTimeout(r, 50));
    }
    return { kind: database.kind, instances, folder, stop, ...served };
  } catch (error) {
    await stop();
    throw error;
  }
}

/**
 * One HTTP request to 127.0.0.1:port; yields { status, headers, json }. options: body (sent
 * as JSON), token, headers, agent (keep-alive connections of one client), localAddress (the
 * source), tls ({ ca, servername }: HTTPS, trusting that certificate).
 */
export function request(port, method, path, { body, token, headers = {}, agent, localAddress, tls } = {}) {
  return new Promise((resolve, reject) => {
    const text = body === undefined ? null : JSON.stringify(body);
    const req = (tls ? https : http).request(
      {
        host: '127.0.0.1',
        port,
        method,
        path,
        agent,
        localAddress,
        ...(tls ?? {}),
        headers: {
          ...(text === null ? {} : { 'content-type': 'application/json', 'content-length': Buffer.byteLength(text) }),
          ...(token ? { authorization: `Bearer ${token}` } : {}),
          ...headers,
        },
      },
      (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => {
          const raw = Buffer.concat(chunks).toString();
          let json = null;
          try {
            json = raw ? JSON.parse(raw) : null;
          } catch {
            json = { raw };
          }
          resolve({ status: res.statusCode, headers: res.headers, json });
        });
        res.on('error', reject);
      },
    );
    req.setTimeout(30000, () => req.destroy(new Error(`${method} ${path} timed out`)));
    req.on('error', reject);
    req.end(text ?? undefined);
  });
}
