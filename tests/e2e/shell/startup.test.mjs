// The command line and start-up failures: --help and --version answer and exit 0, without
// a display or a data folder; a bad configuration exits with 101 and one line; an
// application that cannot be built (here: no display) aborts with a message naming the
// failure.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { shellBinary } from '../lib/shell.mjs';

const projectVersion = /project\(orvane VERSION (\S+)/.exec(readFileSync('CMakeLists.txt', 'utf8'))[1];
const bare = { ...process.env, DISPLAY: '', WAYLAND_DISPLAY: '', HOME: '', XDG_DATA_HOME: '' };

test('--version prints the project version and --help the usage, both exiting 0', () => {
  const version = spawnSync(shellBinary, ['--version'], { encoding: 'utf8', timeout: 20000, env: bare });
  assert.equal(version.status, 0);
  assert.equal(version.stdout, `orvane ${projectVersion}\n`);
  assert.equal(version.stderr, '');

  const help = spawnSync(shellBinary, ['--help'], { encoding: 'utf8', timeout: 20000, env: bare });
  assert.equal(help.status, 0);
  assert.equal(help.stderr, '');
  assert.match(help.stdout, /^Usage: orvane /);
});

test('--help and the man page name the same options, variables and folders', () => {
  const help = spawnSync(shellBinary, ['--help'], { encoding: 'utf8', timeout: 20000, env: bare }).stdout;
  // The man page escapes its dashes; its macros are dropped with them.
  const page = readFileSync('packaging/linux/man/orvane.1', 'utf8').replace(/\\-/g, '-').replace(/\\f[BIRP]/g, '');
  const names = (text) =>
    new Set(text.match(/--[a-z][a-z-]*|\bORVANE_[A-Z_]+|\b(?:XDG_DATA_HOME|HOME|HTTPS?_PROXY|NO_PROXY)\b|\$XDG_DATA_HOME\/[\w.-]+\//g));
  assert.deepEqual([...names(page)].sort(), [...names(help)].sort());
  assert.match(page, new RegExp(`"Orvane ${projectVersion.replace(/\./g, '\\.')}"`), 'the man page names the version');
});

test('an unknown argument fails the configuration with exit code 101', () => {
  const run = spawnSync(shellBinary, ['--no-such-flag'], { encoding: 'utf8', timeout: 20000 });
  assert.equal(run.status, 101);
  const lines = run.stderr.trim().split('\n');
  assert.equal(lines.length, 1);
  assert.match(lines[0], /creating the configuration failed: unknown argument: --no-such-flag/);
});

test('without a data folder the configuration fails with exit code 101', () => {
  const env = { ...process.env, HOME: '', XDG_DATA_HOME: '' };
  const run = spawnSync(shellBinary, [], { encoding: 'utf8', timeout: 20000, env });
  assert.equal(run.status, 101);
  assert.match(run.stderr, /creating the configuration failed/);
});

test('without a display the shell aborts naming the failure', () => {
  const env = { ...process.env, DISPLAY: '', WAYLAND_DISPLAY: '' };
  const run = spawnSync(shellBinary, [], { encoding: 'utf8', timeout: 20000, env });
  assert.equal(run.signal, 'SIGABRT');
  assert.match(run.stderr, /building the application failed: GTK cannot be initialised/);
});
