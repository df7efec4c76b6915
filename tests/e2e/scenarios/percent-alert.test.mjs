// A person sets an alert on a day's move that already holds and gets one desktop
// notification naming the move; the alert's row then says it fired and when it rearms.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { serviceQuotes } from '../lib/service-reads.mjs';
import { eventually, notifications } from '../lib/shell.mjs';
import { startScenario, stopScenario } from '../lib/scenario.mjs';

const CANDIDATES = ['AAPL', 'MSFT', 'NVDA', 'TSLA', 'AMZN', 'META', 'GOOGL', 'JPM'];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
/** Two decimals, ties away from zero, as the notification body writes a price. */
const fixed = (value, digits) => (Math.round(Math.abs(value) * 10 ** digits + 1e-9) / 10 ** digits).toFixed(digits);

let service;
let profile;
let app;

before(async () => {
  ({ service, profile, app } = await startScenario());
});

after(() => stopScenario({ app, service, profile }));

test('a day-change alert that already holds notifies once, with the move in its title', async () => {
  await app.goTo('Settings');
  await app.fill('Refresh interval (seconds)', '15');
  await app.press('Save');
  await app.sees('Saved.');

  await app.goTo('Alerts');
  await app.press('Enable');
  await app.seesNo("Notifications are off. Alerts can't fire without permission.");

  // A symbol that has moved clearly today, and a threshold at half its move.
  const quotes = await serviceQuotes(CANDIDATES);
  const symbol = CANDIDATES.find((s) => Math.abs(quotes[s]?.regularMarketChangePercent ?? 0) >= 0.2);
  assert.ok(symbol, 'one of the demo symbols has moved by 0.2 % or more');
  const before = quotes[symbol];
  const up = before.regularMarketChangePercent > 0;
  const threshold = (Math.floor(Math.abs(before.regularMarketChangePercent) * 50) / 100).toString();

  await app.fill('Symbol', symbol.toLowerCase());
  await app.execute(
    `const select = document.querySelector('select[aria-label="Direction"]');
     select.value = arguments[0]; select.dispatchEvent(new Event('change', { bubbles: true }));`,
    [up ? 'up' : 'down'],
  );
  await app.fill('Percent', threshold);
  await app.press('Add');
  const condition = `${symbol} day change ${up ? `≥ ${threshold}` : `≤ −${threshold}`}%`;
  await app.sees(condition);

  const isMine = (n) => n.summary.startsWith(`${symbol} ${up ? 'up' : 'down'} `) && n.summary.endsWith('% today');
  const fired = await eventually(async () => (await notifications()).filter(isMine), (list) => list.length > 0, 10000);
  const afterQuote = (await serviceQuotes([symbol]))[symbol];
  const expected = [before, afterQuote].map((q) => ({
    summary: `${symbol} ${up ? 'up' : 'down'} ${fixed(q.regularMarketChangePercent, 1)}% today`,
    body: `Now ${fixed(q.regularMarketPrice, 2)} — alert triggered.`,
  }));
  const got = { summary: fired[0].summary, body: fired[0].body };
  assert.ok(
    expected.some((e) => e.summary === got.summary && e.body === got.body),
    `${JSON.stringify(got)} is one of ${JSON.stringify(expected)}`,
  );

  await app.sees('fired just now · rearms 4h');
  const highlighted = await app.execute(`return document.querySelectorAll('.alert-row-fired').length;`);
  assert.equal(highlighted, 1, 'the fired row is marked');

  // The next evaluation, 15 s after the one that fired, finds the alert cooling down.
  await sleep(17000);
  assert.equal((await notifications()).filter(isMine).length, 1, 'no second notification');
});
