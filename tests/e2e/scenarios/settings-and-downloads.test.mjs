// A person points the app at a service outside the allow-list and back, and opens the
// installer downloads. A listener of the test's own on another loopback port shows that
// no connection leaves for a refused address.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:net';
import { allQuotesEmpty, allQuotesShown } from '../lib/dashboard.mjs';
import { eventually, openedUrls } from '../lib/shell.mjs';
import { startScenario, stopScenario } from '../lib/scenario.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let service;
let profile;
let app;
let listener;
let connections = 0;

before(async () => {
  listener = createServer((socket) => {
    connections++;
    socket.destroy();
  });
  await new Promise((r) => listener.listen(0, '127.0.0.1', r));
  ({ service, profile, app } = await startScenario());
});

after(async () => {
  await stopScenario({ app, service, profile });
  await new Promise((r) => listener?.close(r));
});

/** Saves an API base on the settings screen and watches "Saved." come and go. */
async function saveApiBase(base) {
  await app.goTo('Settings');
  await app.fill('API base', base);
  await app.press('Save');
  await app.sees('Saved.');
  await app.seesNo('Saved.', { timeoutMs: 5000 });
}

/** The default service origin, as the settings screen's hint names it. */
async function defaultOrigin() {
  await app.goTo('Settings');
  const match = /Defaults to (\S+)\./.exec(await app.pageText());
  assert.ok(match, 'the hint names the default origin');
  return match[1];
}

test('an API base outside the allow-list leaves the screens empty and reaches no one; restoring it works', async () => {
  await allQuotesShown(app);
  const origin = await defaultOrigin();
  await saveApiBase(`http://127.0.0.1:${listener.address().port}`);

  await app.goTo('Markets');
  // The refused loads answer at once; give them time, then the empty states must stand.
  await sleep(1500);
  await allQuotesEmpty(app, 1000);
  for (const label of ['Top gainers', 'Top losers', 'Most active']) {
    assert.match((await app.panel(label)).text, /Unavailable\./, label);
  }
  assert.match((await app.panel('Market news')).text, /News unavailable\./);

  await app.goTo('Sign in');
  await app.fill('Email', 'someone@example.com');
  await app.fill('Password', 'correct horse battery');
  await app.session.click((await app.xpath("//form//button[normalize-space(.)='Sign in']"))[0]);
  await app.sees('Sign in failed');
  assert.equal(connections, 0, 'nothing connected to the refused address');

  await saveApiBase(origin);
  await app.goTo('Markets');
  await allQuotesShown(app);
  assert.equal(connections, 0);
});

test('each "Open download" hands its installer address to the system', async () => {
  const origin = await defaultOrigin();
  // One trailing slash of the base is dropped, so the links have no doubled slash.
  await saveApiBase(`${origin}/`);
  await app.goTo('Get the app');
  const buttons = await app.xpath("//button[normalize-space(.)='Open download']");
  assert.equal(buttons.length, 3);
  const expected = [
    '/downloads/Orvane_latest_x64-setup.exe',
    '/downloads/Orvane_latest_x64.dmg',
    '/downloads/Orvane_latest_amd64.AppImage',
  ].map((path) => origin + path);
  for (const [i, button] of buttons.entries()) {
    const before = (await openedUrls()).length;
    await app.session.click(button);
    const urls = await eventually(openedUrls, (list) => list.length > before);
    assert.equal(urls.at(-1), expected[i]);
  }
  assert.equal(await app.headerContext(), 'DOWNLOAD', 'the interface stays where it was');
});
