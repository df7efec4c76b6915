// Start-up failures: a bad configuration exits with 101 and one line; an application
// that cannot be built (here: no display) aborts with a message naming the failure.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { shellBinary } from '../lib/shell.mjs';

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
