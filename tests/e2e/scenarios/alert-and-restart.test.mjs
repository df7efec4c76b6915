// A person sets a price alert that already holds and gets one desktop notification for it,
// then an alert on a day's move that does the same; then restarts the app and finds
// settings, the machine's watchlist and the alerts as they left them, in a window of
// 1280 × 800. One fresh profile serves all three, in order.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from '../lib/app.mjs';
import { serviceQuotes } from '../lib/service-reads.mjs';
import { eventually, notifications } from '../lib/shell.mjs';
import { startScenario, stopScenario } from '../lib/scenario.mjs';

const TITLE = 'AAPL above 1';
const CANDIDATES = ['AAPL', 'MSFT', 'NVDA', 'TSLA', 'AMZN', 'META', 'GOOGL', 'JPM'];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let service;
let profile;
let app;

before(async () => {
  ({ service, profile, app } = await startScenario());
});

after(() => stopScenario({ app, service, profile }));

/** The price in a notification body: two decimals, ties away from zero. */
const twoDecimals = (price) => (Math.sign(price) * Math.round(Math.abs(price) * 100 + 1e-9) / 100).toFixed(2);
/** The size of a move in a notification title: one decimal, ties away from zero. */
const oneDecimal = (percent) => (Math.round(Math.abs(percent) * 10 + 1e-9) / 10).toFixed(1);
const mine = async () => (await notifications()).filter((n) => n.summary === TITLE);

test('an alert that already holds notifies once, with its exact title and body', async () => {
  // The shortest interval, so that the evaluation after the first comes within 15 s.
  await app.goTo('Settings');
  await app.fill('Refresh interval (seconds)', '15');
  await app.press('Save');
  await app.sees('Saved.');

  await app.goTo('Alerts');
  await app.sees("Notifications are off. Alerts can't fire without permission.");
  await app.press('Enable');
  await app.seesNo("Notifications are off. Alerts can't fire without permission.");

  const shownBefore = (await mine()).length;
  const before = (await serviceQuotes(['AAPL'])).AAPL.regularMarketPrice;
  await app.fill('Symbol', 'aapl');
  assert.equal(await app.value('Symbol'), 'AAPL');
  await app.fill('Price', '1');
  await app.press('Add');
  await app.sees('AAPL above 1');

  const fired = await eventually(mine, (list) => list.length > shownBefore, 10000);
  const afterPrice = (await serviceQuotes(['AAPL'])).AAPL.regularMarketPrice;
  assert.equal(fired.length, shownBefore + 1, 'the alert fired once');
  const bodies = [before, afterPrice].map((p) => `Now ${twoDecimals(p)} — alert triggered.`);
  assert.ok(bodies.includes(fired.at(-1).body), `"${fired.at(-1).body}" is one of ${bodies.join(' | ')}`);
  // The row shows the firing at once: it is cooling down, not armed.
  const cooling = /AAPL above 1\s+fired just now · rearms 4h/;
  assert.match(await eventually(() => app.pageText(), (text) => cooling.test(text), 5000), cooling);

  // The next evaluation, 15 s after the one that fired, finds the alert cooling down.
  await sleep(17000);
  assert.equal((await mine()).length, shownBefore + 1, 'no second notification at the next evaluation');
});

test('a day-change alert that already holds notifies once, with the move in its title', async () => {
  // The refresh interval of 15 s and the permission are those of the price alert before.
  await app.goTo('Alerts');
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
    summary: `${symbol} ${up ? 'up' : 'down'} ${oneDecimal(q.regularMarketChangePercent)}% today`,
    body: `Now ${twoDecimals(q.regularMarketPrice)} — alert triggered.`,
  }));
  const got = { summary: fired[0].summary, body: fired[0].body };
  assert.ok(
    expected.some((e) => e.summary === got.summary && e.body === got.body),
    `${JSON.stringify(got)} is one of ${JSON.stringify(expected)}`,
  );

  const firedRow = new RegExp(`${condition.replace(/[.]/g, '\\.')}\\s+fired just now · rearms 4h`);
  assert.match(await eventually(() => app.pageText(), (text) => firedRow.test(text), 5000), firedRow);
  // The price alert fired earlier in this session, so its row is marked too.
  const highlighted = await app.execute(`return document.querySelectorAll('.alert-row-fired').length;`);
  assert.equal(highlighted, 2, 'the fired rows are marked');

  // The next evaluation, 15 s after the one that fired, finds the alert cooling down.
  await sleep(17000);
  assert.equal((await notifications()).filter(isMine).length, 1, 'no second notification');
});

test('after a restart settings, the local watchlist and the alerts are kept, at 1280 × 800', async () => {
  await app.fill('Search symbol or company', 'ibm');
  await app.session.click((await app.xpath('//ul[@aria-label="Search results"]//button[.//*[normalize-space(.)="IBM"]]'))[0]);
  await app.press('+ Watchlist');
  await app.sees('− Watchlist');
  // Let the storage process write before the shell goes away.
  await sleep(1000);
  await app.close();

  app = await openApp({ env: profile.env });
  assert.deepEqual(await app.execute('return [innerWidth, innerHeight];'), [1280, 800]);
  assert.equal(await app.headerContext(), 'HOME');

  await app.goTo('Settings');
  assert.equal(await app.value('Refresh interval (seconds)'), '15');

  await app.goTo('Watchlist');
  const symbols = await eventually(async () => (await app.panel('My watchlist')).rows.map((r) => r[0]), (s) => s.length === 6);
  assert.deepEqual(symbols, ['AAPL', 'MSFT', 'NVDA', 'GOOGL', 'TSLA', 'IBM']);

  await app.goTo('Alerts');
  await app.sees('AAPL above 1');
  // Fired moments ago, before the restart: the row says so and when it rearms.
  assert.match(await app.pageText(), /AAPL above 1\s+fired (just now|\d+m ago) · rearms 4h/i, 'the alert remembers when it fired');
});
