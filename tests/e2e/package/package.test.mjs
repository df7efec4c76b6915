// The Debian package made by `make package` from the build under test: its metadata and
// files pass the desktop's validators and lintian, and the package, unpacked into a scratch
// root, starts from its desktop entry's command and shows the dashboard from a service it
// started itself, with its web-process extension loaded from the package. Prints the package's sizes and the time from process start to the full
// dashboard with and without a running service.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readdir, readFile, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { App } from '../lib/app.mjs';
import { allQuotesShown } from '../lib/dashboard.mjs';
import { freshProfile } from '../lib/profile.mjs';
import { servicePort, startService } from '../lib/service.mjs';
import { shellBinary } from '../lib/shell.mjs';
import { startSession } from '../lib/webdriver.mjs';
import { answers, processesOf, secondsSinceStart, servicesOn, until } from './processes.mjs';

const run = promisify(execFile);

async function findPackage() {
  if (process.env.ORVANE_PACKAGE_FILE) return process.env.ORVANE_PACKAGE_FILE;
  const build = dirname(dirname(shellBinary));
  const names = (await readdir(build).catch(() => [])).filter((n) => /^orvane_.*\.deb$/.test(n));
  return names.length ? join(build, names.sort().at(-1)) : null;
}

const deb = await findPackage();
const skip = deb ? false : 'no orvane_*.deb beside the build under test (make package)';
let root;

before(async () => {
  if (!deb) return;
  root = await mkdtemp(join(tmpdir(), 'orvane-package-root-'));
  await run('dpkg-deb', ['-x', deb, root]);
});

after(async () => {
  if (root) await rm(root, { recursive: true, force: true });
});

const field = async (name) => (await run('dpkg-deb', ['-f', deb, name])).stdout.trim();

test('the package holds both programs, the desktop files and a man page each', { skip }, async (t) => {
  const expected = [
    'usr/bin/orvane',
    'usr/bin/orvane-service',
    'usr/share/applications/com.orvane.app.desktop',
    'usr/share/metainfo/com.orvane.app.metainfo.xml',
    'usr/share/man/man1/orvane.1.gz',
    'usr/share/man/man1/orvane-service.1.gz',
    'usr/share/doc/orvane/copyright',
    'usr/share/icons/hicolor/scalable/apps/com.orvane.app.svg',
    ...['16x16', '24x24', '32x32', '48x48', '64x64', '128x128', '256x256'].map(
      (size) => `usr/share/icons/hicolor/${size}/apps/com.orvane.app.png`,
    ),
  ];
  for (const path of expected) await stat(join(root, path));
  // The web-process extension, in a folder of its own beside the HTTP module.
  const { stdout: modules } = await run('find', [join(root, 'usr/lib'), '-name', 'orvane-http.so']);
  assert.equal(modules.trim().split('\n').length, 1, modules);
  await stat(join(dirname(modules.trim()), 'web-extensions/orvane-bridge-extension.so'));
  // Each hicolor icon has the size its folder names.
  for (const size of ['16', '32', '48', '128', '256']) {
    const { stdout } = await run('identify', ['-format', '%wx%h', join(root, `usr/share/icons/hicolor/${size}x${size}/apps/com.orvane.app.png`)]);
    assert.equal(stdout, `${size}x${size}`);
  }

  const depends = await field('Depends');
  assert.match(depends, /libwebkit2gtk-4\.1-0/, 'library dependencies come from the binaries');
  assert.match(depends, /gnome-keyring/);
  assert.match(await field('Recommends'), /notification-daemon/);

  const packageKiB = Math.round((await stat(deb)).size / 1024);
  t.diagnostic(`package ${packageKiB} KiB, installed ${await field('Installed-Size')} KiB`);
});

test('the desktop entry, the AppStream metadata and the package pass their validators', { skip }, async () => {
  await run('desktop-file-validate', [join(root, 'usr/share/applications/com.orvane.app.desktop')]);
  await run('appstreamcli', ['validate', '--no-net', join(root, 'usr/share/metainfo/com.orvane.app.metainfo.xml')]);
  // lintian exits non-zero on any error; its warnings are shown, not failed on.
  const { stdout } = await run('lintian', ['--fail-on', 'error', deb]).catch((error) => {
    assert.fail(`lintian reports errors:\n${error.stdout}${error.stderr}`);
  });
  assert.doesNotMatch(stdout, /^E: /m);
});

/** The program and arguments of the desktop entry's Exec line, field codes dropped. */
async function desktopCommand() {
  const entry = await readFile(join(root, 'usr/share/applications/com.orvane.app.desktop'), 'utf8');
  const exec = entry.match(/^Exec=(.*)$/m)[1].split(/\s+/).filter((word) => !/^%[a-zA-Z]$/.test(word));
  return { program: exec[0], args: exec.slice(1) };
}

/** Starts the unpacked program as its desktop entry says (found on PATH), driven by WebDriver. */
async function launchInstalled(profile) {
  const { program, args } = await desktopCommand();
  const bin = join(root, 'usr/bin');
  const { stdout } = await run('sh', ['-c', 'command -v "$0"', program], { env: { ...process.env, PATH: `${bin}:${process.env.PATH}` } });
  const binary = stdout.trim();
  assert.equal(binary, join(bin, program), 'the entry starts the packaged program');
  return new App(await startSession(binary, [...args, '--automation'], 30000, { env: profile.env }));
}

const installedShells = async () => (await processesOf('/orvane')).filter((p) => p.exe.startsWith(root) || p.args[0]?.startsWith(root));

/** Whether a web process of the test has the packaged shell's web-process extension mapped. */
async function extensionLoaded() {
  for (const { pid } of await processesOf('/WebKitWebProcess')) {
    const maps = await readFile(`/proc/${pid}/maps`, 'utf8').catch(() => '');
    if (maps.split('\n').some((line) => line.includes(root) && line.endsWith('/web-extensions/orvane-bridge-extension.so'))) return true;
  }
  return false;
}

/** Seconds from the shell's process start until all quotes are drawn. */
async function timeToDashboard(app) {
  await allQuotesShown(app, 15000);
  const [shell] = await installedShells();
  return secondsSinceStart(shell.pid);
}

test('the installed app starts from its desktop entry on a service it starts itself', { skip }, async (t) => {
  assert.equal(await answers(servicePort), false, `port ${servicePort} must be free for this test`);
  const profile = await freshProfile();
  const timings = {};
  try {
    let app = await launchInstalled(profile);
    try {
      timings.startingService = await timeToDashboard(app);
      const services = await servicesOn(servicePort);
      assert.equal(services.length, 1);
      assert.ok(services[0].exe.startsWith(root), 'the packaged service runs');
      assert.ok(services[0].parent.exe.startsWith(root), 'the packaged shell started it');
      assert.ok(await extensionLoaded(), 'the web process has the packaged web-process extension');
    } finally {
      await app.close();
    }
    const left = await until(async () => [...(await installedShells()), ...(await servicesOn(servicePort))], (l) => l.length === 0);
    assert.deepEqual(left, [], 'no process is left once the window is closed');

    const service = await startService();
    try {
      app = await launchInstalled(profile);
      try {
        timings.serviceRunning = await timeToDashboard(app);
      } finally {
        await app.close();
      }
    } finally {
      await service.stop();
    }
  } finally {
    await profile.remove();
  }
  t.diagnostic(
    `process start to full dashboard: ${timings.startingService.toFixed(2)} s starting the service, ` +
      `${timings.serviceRunning.toFixed(2)} s with the service running`,
  );
});
