// The shell starts its local service when nothing answers at its loopback origin: once,
// for every window that finds none; never a second one, never stopping one it did not
// start; a window whose service went away starts its own; the window shows before the
// service answers and its first requests wait for it; a failed start leaves the interface
// on its empty states with a line on stderr.
// The build tree's shell is pointed at the built service with ORVANE_LOCAL_SERVICE.
import { after, afterEach, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { stat, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { openApp } from '../lib/app.mjs';
import { allQuotesEmpty, allQuotesShown } from '../lib/dashboard.mjs';
import { freshProfile } from '../lib/profile.mjs';
import { serviceBinary, serviceOrigin, servicePort, startService } from '../lib/service.mjs';
import { shellBinary } from '../lib/shell.mjs';
import { answers, servicesOn, until } from './processes.mjs';

const profiles = [];
const apps = [];

async function profile() {
  const made = await freshProfile();
  profiles.push(made);
  return made;
}

/** A window on a profile of its own whose shell may start the built service. */
async function open(made, service = serviceBinary) {
  const app = await openApp({ env: { ...made.env, ORVANE_LOCAL_SERVICE: service } });
  apps.push(app);
  return app;
}

async function close(app) {
  apps.splice(apps.indexOf(app), 1);
  await app.close();
}

const noServiceLeft = async () => (await until(() => servicesOn(servicePort), (s) => s.length === 0)).length === 0;

before(async () => {
  assert.equal(await answers(servicePort), false, `${serviceOrigin} must be free for these tests`);
});

afterEach(async () => {
  while (apps.length) await close(apps[apps.length - 1]);
  while (profiles.length) await profiles.pop().remove();
});

after(async () => {
  // Nothing of these tests may outlive them.
  assert.ok(await noServiceLeft(), 'a service outlived its window');
});

test('the shell starts the service, other windows use it, and the last window left takes over', async () => {
  const first = await profile();
  const app = await open(first);
  await allQuotesShown(app, 10000);
  const started = await servicesOn(servicePort);
  assert.equal(started.length, 1);
  assert.equal(started[0].parent.pid, started[0].ppid);
  assert.ok(started[0].parent.args[0].endsWith('/orvane'), 'the service is a child of the shell');
  assert.ok(started[0].args.includes(`${first.dataHome}/orvane-service`), 'its data lie in XDG_DATA_HOME');
  assert.equal((await stat(`${first.dataHome}/orvane-service`)).mode & 0o777, 0o700, 'its data folder is private');

  const second = await open(await profile());
  await allQuotesShown(second, 10000);
  assert.deepEqual((await servicesOn(servicePort)).map((s) => s.pid), [started[0].pid], 'no second service');
  await close(second);
  assert.equal(await answers(servicePort), true, 'a window that did not start the service leaves it running');

  // A window that uses the first one's service starts its own once the first has closed.
  const third = await open(await profile());
  await allQuotesShown(third, 10000);
  await close(app);
  const taken = await until(() => servicesOn(servicePort), (s) => s.length === 1 && s[0].pid !== started[0].pid);
  assert.equal(taken.length, 1, 'the remaining window started a service');
  assert.notEqual(taken[0].pid, started[0].pid);
  assert.equal(await answers(servicePort), true);
  await close(third);
  assert.ok(await noServiceLeft(), 'the service stops with the window that started it');
});

test('the window opens before its service answers, and its first requests wait for it', async () => {
  const made = await profile();
  // A service that starts listening only once the test says so.
  const go = join(made.dataHome, 'go');
  const held = join(made.dataHome, 'held-service');
  await writeFile(held, `#!/bin/sh\nwhile [ ! -e '${go}' ]; do sleep 0.05; done\nexec '${serviceBinary}' "$@"\n`, {
    mode: 0o755,
  });
  const app = await open(made, held);
  assert.equal(await answers(servicePort), false, 'the window is up while nothing answers');
  await writeFile(go, '');
  // Well before the dashboard's next refresh (30 s): its first requests waited, not failed.
  await allQuotesShown(app, 8000);
});

test('a service that already runs is used and left running', async () => {
  const service = await startService();
  try {
    const app = await open(await profile());
    await allQuotesShown(app, 10000);
    assert.equal((await servicesOn(servicePort)).length, 1, 'only the service the test started');
    await close(app);
    assert.equal(await answers(servicePort), true);
  } finally {
    await service.stop();
  }
});

test('a service that died is started again, by the window and by the next start', async () => {
  const made = await profile();
  let app = await open(made);
  await allQuotesShown(app, 10000);
  const [dead] = await servicesOn(servicePort);
  process.kill(dead.pid, 'SIGKILL');
  const [again] = await until(() => servicesOn(servicePort), (s) => s.length === 1 && s[0].pid !== dead.pid);
  assert.ok(again && again.pid !== dead.pid, 'the window started a new service');
  assert.equal(again.ppid, dead.ppid, 'the same shell started it');
  await until(() => answers(servicePort), (up) => up);
  await close(app);
  assert.ok(await noServiceLeft());

  app = await open(made);
  await allQuotesShown(app, 10000);
  assert.equal((await servicesOn(servicePort)).length, 1);
  await close(app);
  assert.ok(await noServiceLeft());
});

test('a service that cannot start leaves the interface on its empty states', async () => {
  const app = await open(await profile(), '/bin/false');
  await allQuotesEmpty(app, 10000);
  await close(app);
});

test('the shell says on standard error why it has no service', async () => {
  const made = await profile();
  const cases = [
    ['/bin/false', /the local service exited with code 1 before it answered/],
    [`${made.dataHome}/missing/orvane-service`, /no orvane-service was found to start/],
  ];
  for (const [service, line] of cases) {
    const shell = spawn(shellBinary, [], {
      env: { ...process.env, ...made.env, ORVANE_LOCAL_SERVICE: service },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let stderr = '';
    shell.stderr.on('data', (chunk) => { stderr += chunk; });
    const exited = new Promise((r) => shell.once('exit', r));
    await until(async () => stderr, (text) => line.test(text), 10000);
    shell.kill('SIGTERM');
    await exited;
    assert.match(stderr, line);
  }
});
