// A price alert set up on the alerts screen of the real window fires a desktop notification
// from the real service's price, once, and not again at the next evaluation.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { appUrl, eventually, notifications } from '../lib/shell.mjs';
import { servicePort } from '../lib/service.mjs';
import { startServiceAndShell, stopServiceAndShell } from '../lib/scenario.mjs';

const TITLE = 'AAPL above 0.01';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let service;
let s;

before(async () => {
  ({ service, s } = await startServiceAndShell());
});

after(() => stopServiceAndShell({ s, service }));

/** The price the service quotes for AAPL now, straight from the service. */
async function aaplPrice() {
  const response = await fetch(`http://127.0.0.1:${servicePort}/api/quote/batch?symbols=AAPL`);
  const { quotes } = await response.json();
  return quotes[0].regularMarketPrice;
}

const visible = (text) => s.waitFor(
  `return [...document.querySelectorAll(arguments[1])].some((e) => e.textContent.trim() === arguments[0]);`,
  { args: [text, 'button, div, span'] },
);

test('an alert whose condition holds notifies once with its title and the current price', async () => {
  // A clean machine with the shortest interval, so the next evaluation comes within 15 s.
  await s.execute(`
    localStorage.removeItem('orvane-app-desktop:alerts');
    localStorage.setItem('orvane-app-desktop:settings', JSON.stringify({ refreshSeconds: 15 }));
  `);
  await s.navigate(appUrl);
  await s.waitFor('return document.querySelector(".sidebar") !== null;');

  await s.click(await s.findByText('Alerts', 'span'));
  await visible("Notifications are off. Alerts can't fire without permission.");
  await s.click(await s.findByText('Enable', 'button'));
  await s.waitFor('return !document.body.textContent.includes("Notifications are off.");');

  const shownBefore = (await notifications()).filter((n) => n.summary === TITLE).length;
  const priceBefore = await aaplPrice();
  await s.type(await s.find('input[placeholder="Symbol"]'), 'aapl');
  assert.equal(await s.execute('return document.querySelector(\'input[placeholder="Symbol"]\').value;'), 'AAPL');
  await s.type(await s.find('input[placeholder="Price"]'), '0.01');
  await s.click(await s.findByText('Add', 'button'));

  const fired = await eventually(notifications, (list) => list.filter((n) => n.summary === TITLE).length > shownBefore, 10000);
  const mine = fired.filter((n) => n.summary === TITLE);
  assert.equal(mine.length, shownBefore + 1, 'the alert fired once');
  const priceAfter = await aaplPrice();
  const bodies = [priceBefore, priceAfter].map((p) => `Now ${p.toFixed(2)} — alert triggered.`);
  assert.ok(bodies.includes(mine.at(-1).body), `${mine.at(-1).body} is one of ${bodies.join(' | ')}`);

  const stored = await s.execute('return JSON.parse(localStorage.getItem("orvane-app-desktop:alerts"));');
  assert.equal(stored.length, 1);
  assert.equal(typeof stored[0].lastFiredAt, 'number');

  // The next evaluation, 15 s later, finds the alert cooling down.
  await sleep(17000);
  const later = (await notifications()).filter((n) => n.summary === TITLE);
  assert.equal(later.length, shownBefore + 1, 'no second notification within four hours');
});
