// The real orvane-service with demo data and a fresh data folder, for tests of the whole
// chain. It listens where the shell under test sends the interface's requests: port 3000
// (the development origin the allow-list admits) unless ORVANE_E2E_SERVICE_PORT names
// another, for a shell built with ORVANE_SERVICE_ORIGIN=http://localhost:<that port>.
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

export const serviceBinary = resolve(process.env.ORVANE_SERVICE_BINARY ?? 'build/service/orvane-service');
export const servicePort = Number(process.env.ORVANE_E2E_SERVICE_PORT ?? 3000);
export const serviceOrigin = `http://localhost:${servicePort}`;

/**
 * Starts the service and resolves once it listens; stop() ends it by pid and removes its
 * data. port, when given, replaces servicePort (for a service behind a test's own proxy).
 */
export async function startService({ args = [], port = servicePort } = {}) {
  const dataDir = await mkdtemp(join(tmpdir(), 'orvane-e2e-service-'));
  const child = spawn(
    serviceBinary,
    ['--listen', `127.0.0.1:${port}`, '--data-dir', dataDir, '--market', 'demo', ...args],
    { stdio: ['ignore', 'ignore', 'pipe'] },
  );
  const exited = new Promise((r) => child.once('exit', r));
  try {
    await new Promise((resolveReady, reject) => {
      let log = '';
      const timer = setTimeout(() => reject(new Error(`service did not start: ${log}`)), 10000);
      child.stderr.on('data', (chunk) => {
        log += chunk;
        if (log.includes('listening on')) {
          clearTimeout(timer);
          resolveReady();
        }
      });
      child.once('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`service exited with ${code}: ${log}`));
      });
    });
  } catch (error) {
    child.kill('SIGKILL');
    await rm(dataDir, { recursive: true, force: true });
    throw error;
  }
  child.stderr.resume();
  return {
    dataDir,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      await exited;
      await rm(dataDir, { recursive: true, force: true });
    },
  };
}
