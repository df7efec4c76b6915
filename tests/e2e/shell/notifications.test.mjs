// The shell's notification object: permission "denied" until a request, then "granted";
// read-only permission; a notification reaches the desktop with its title and body.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withShell, notifications, eventually } from '../lib/shell.mjs';

test('the permission reads "denied" at start and "granted" after a request', async () => {
  await withShell(async (s) => {
    assert.equal(await s.execute('return Notification.permission;'), 'denied');
    const answer = await s.executeAsync(
      'const done = arguments[0]; Notification.requestPermission().then(done, (e) => done("error: " + e));',
    );
    assert.equal(answer, 'granted');
    assert.equal(await s.execute('return Notification.permission;'), 'granted');
    const assignment = await s.execute(
      `try { Notification.permission = 'denied'; return 'assigned'; } catch (e) { return e.message; }`,
    );
    assert.equal(assignment, 'Readonly property');
    assert.equal(await s.execute('return Notification.permission;'), 'granted');
  });
});

test('a notification is shown with its title and body, as com.orvane.app', async () => {
  await withShell(async (s) => {
    const before = (await notifications()).length;
    await s.execute(`new Notification('NVDA crossed 120', { body: 'Price 120.50 is above your alert' });`);
    const shown = await eventually(notifications, (list) => list.length > before);
    assert.equal(shown.length, before + 1);
    const last = shown[shown.length - 1];
    assert.equal(last.app_name, 'com.orvane.app');
    assert.equal(last.summary, 'NVDA crossed 120');
    assert.equal(last.body, 'Price 120.50 is above your alert');
  });
});
