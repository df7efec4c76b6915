// A person keeps a second watchlist: makes it on the watchlist screen, fills it from the
// quote page's menu of lists, sorts it, restarts the app and finds it, sorted as left; the
// screens with the tab row and the menus open pass axe-core. Then they register, are offered
// this machine's list for the new account, and keep a second list on the account too. One
// fresh profile serves the tests, in order.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from '../lib/app.mjs';
import { axeViolations, severe } from '../lib/axe.mjs';
import { keyringSecret } from '../lib/keyring.mjs';
import { Key, pressKeys } from '../lib/keys.mjs';
import { serviceGet } from '../lib/service-reads.mjs';
import { eventually } from '../lib/shell.mjs';
import { startScenario, stopScenario } from '../lib/scenario.mjs';

const DEFAULTS = ['AAPL', 'MSFT', 'NVDA', 'GOOGL', 'TSLA'];
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let service;
let profile;
let app;

before(async () => {
  ({ service, profile, app } = await startScenario());
});

after(() => stopScenario({ app, service, profile }));

/** The tabs of the tab row as drawn, the chosen one marked with a star; [] without a row. */
const tabs = () =>
  app.execute(`return [...document.querySelectorAll('[role=tablist] [role=tab]')]
    .map((t) => t.innerText.trim() + (t.getAttribute('aria-selected') === 'true' ? '*' : ''));`);
const shownSymbols = () =>
  app.execute(`return [...document.querySelectorAll('tbody tr')].map((tr) => tr.cells[0].innerText.trim());`);

async function assertAxeClean(what) {
  const found = severe(await axeViolations(app.session));
  assert.deepEqual(found.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`), [], what);
}

async function openQuote(symbol) {
  await app.fill('Search symbol or company', symbol.toLowerCase());
  await app.session.click(
    (await app.xpath(`//ul[@aria-label="Search results"]//button[.//*[normalize-space(.)="${symbol}"]]`))[0],
  );
  await app.until(`return document.querySelector("header").innerText.includes(${JSON.stringify(symbol)});`);
}

const checkedLists = () =>
  app.execute(
    `return [...document.querySelectorAll('[role=menuitemcheckbox][aria-checked=true]')].map((e) => e.innerText.replace('✓', '').trim());`,
  );

/** Opens the quote page's menu of lists and chooses a list; waits for its check mark. */
async function addFromMenu(symbol, list) {
  await openQuote(symbol);
  await app.session.click(await app.session.find(`button[aria-label="Lists for ${symbol}"]`));
  const [entry] = await app.xpath(`//*[@role="menuitemcheckbox"][normalize-space(.)=${JSON.stringify(list)}]`);
  assert.equal(await app.execute('return arguments[0].getAttribute("aria-checked");', [{ [ELEMENT]: entry }]), 'false');
  await app.session.click(entry);
  await app.until(
    `return [...document.querySelectorAll('[role=menuitemcheckbox]')].some((e) => e.innerText.includes(arguments[0]) && e.getAttribute('aria-checked') === 'true');`,
    { args: [list] },
  );
}

test('a second list: made on the watchlist screen, filled from the quote page, sorted', async () => {
  await app.goTo('Watchlist');
  await eventually(shownSymbols, (s) => s.length === 5);
  assert.deepEqual(await tabs(), [], 'one list, no tab row');

  await app.press('+ New list');
  await app.fill('List name', 'Ideas');
  await pressKeys(app.session, Key.Enter);
  await app.until('return document.querySelectorAll("[role=tab]").length === 2;');
  assert.deepEqual(await tabs(), ['Watchlist', 'Ideas*']);
  await app.sees('Empty. Use the search bar above to find a ticker and tap + Watchlist on its quote page.');

  // The row's menu, open, passes the rules engine.
  await app.session.click(await app.session.find('button[aria-label="Actions for the list Ideas"]'));
  await app.until('return document.querySelectorAll("[role=menu] [role=menuitem]").length === 2;');
  await assertAxeClean('the watchlist with its tab row and the list menu open');
  await pressKeys(app.session, Key.Escape);
  await app.until('return document.querySelector("[role=menu]") === null;');

  await addFromMenu('NVDA', 'Ideas');
  // NVDA is one of the default list's five: the menu checks it there too.
  assert.deepEqual(await checkedLists(), ['Watchlist', 'Ideas']);
  await assertAxeClean('the quote page with its menu of lists open');
  await pressKeys(app.session, Key.Escape);
  await addFromMenu('AMD', 'Ideas');
  assert.deepEqual(await checkedLists(), ['Ideas']);
  assert.equal(await app.shows('+ Watchlist'), true, 'AMD is not on the default list');
  await pressKeys(app.session, Key.Escape);

  await app.goTo('Watchlist');
  // The arrow key moves from the default list to the next one.
  await eventually(tabs, (t) => t.length === 2);
  await app.session.click(await app.session.find('[role=tab][aria-selected=true]'));
  await pressKeys(app.session, Key.ArrowRight);
  await app.until('return document.activeElement?.innerText.trim() === "Ideas";');
  assert.deepEqual(await eventually(shownSymbols, (s) => s.length === 2), ['NVDA', 'AMD']);
  await app.session.click(await app.text('Sym', { tag: 'button' }));
  assert.deepEqual(await shownSymbols(), ['AMD', 'NVDA']);
  await app.session.click(await app.session.find('[role=tab]:first-child'));
  assert.deepEqual(await eventually(shownSymbols, (s) => s.length === 5), DEFAULTS, 'the default list is as it was');
});

test('after a restart the second list is there, sorted as it was left', async () => {
  // Let the storage process write before the shell goes away.
  await sleep(1000);
  await app.close();
  app = await openApp({ env: profile.env });
  await app.goTo('Watchlist');
  assert.deepEqual(await eventually(tabs, (t) => t.length === 2), ['Watchlist*', 'Ideas']);
  assert.deepEqual(await eventually(shownSymbols, (s) => s.length === 5), DEFAULTS);
  await app.session.click(await app.session.find('[role=tab]:last-child'));
  assert.deepEqual(await eventually(shownSymbols, (s) => s[0] === 'AMD'), ['AMD', 'NVDA']);
  const sorted = await app.execute(
    `return [...document.querySelectorAll('th[aria-sort]')].filter((th) => th.getAttribute('aria-sort') !== 'none').map((th) => th.textContent.trim() + ' ' + th.getAttribute('aria-sort'));`,
  );
  assert.deepEqual(sorted, ['Sym▲ ascending']);
});

test("after registering, the watchlist offers this machine's symbols once, and Copy puts them on the account", async () => {
  // A symbol added to this machine's default list makes it one a person chose.
  await openQuote('IBM');
  await app.press('+ Watchlist');
  await app.sees('− Watchlist');

  await app.goTo('Register');
  await app.fill('Email', `lists-${Date.now()}@example.com`);
  await app.fill('Password', 'correct horse battery');
  await app.session.click((await app.xpath(`//form//button[normalize-space(.)='Create account']`))[0]);
  await app.sees('Sign out');

  await app.goTo('Watchlist');
  await app.sees('Copy 6 symbols from this computer to your account', { timeoutMs: 10000 });
  await assertAxeClean('the watchlist with the offer to copy');
  await app.press('Copy');
  await app.seesNo('Copy 6 symbols from this computer to your account');
  assert.deepEqual(await eventually(shownSymbols, (s) => s.length === 6), [...DEFAULTS, 'IBM']);

  // Offered once: back on the screen, no offer, and the account's list holds the six.
  await app.goTo('Markets');
  await app.goTo('Watchlist');
  assert.deepEqual(await eventually(shownSymbols, (s) => s.length === 6), [...DEFAULTS, 'IBM']);
  assert.equal(await app.shows('Copy'), false);
});

test("signed in, a second list lives on the account and the quote page's menu fills it", async () => {
  const token = await eventually(() => keyringSecret('orvane-app-desktop:token'), Boolean);
  assert.deepEqual((await serviceGet('/api/watchlist/items', token)).items.map((i) => i.symbol), [...DEFAULTS, 'IBM']);
  // This machine's own second list is not the account's.
  assert.deepEqual(await tabs(), []);

  await app.press('+ New list');
  await app.fill('List name', 'watchlist');
  await pressKeys(app.session, Key.Enter);
  await app.sees('409 Conflict — A list with this name already exists');
  await app.fill('List name', 'Account ideas');
  await pressKeys(app.session, Key.Enter);
  await app.until('return document.querySelectorAll("[role=tab]").length === 2;');
  assert.deepEqual(await tabs(), ['Watchlist', 'Account ideas*']);

  await addFromMenu('AMD', 'Account ideas');
  const { lists } = await serviceGet('/api/watchlists', token);
  assert.deepEqual(lists.map((l) => [l.name, l.isDefault]), [['Watchlist', true], ['Account ideas', false]]);
  const ideas = lists.find((l) => !l.isDefault);
  assert.deepEqual((await serviceGet(`/api/watchlists/${ideas.id}/items`, token)).items.map((i) => i.symbol), ['AMD']);
  await pressKeys(app.session, Key.Escape);
  await app.goTo('Watchlist');
  // The account's lists answer after the screen is drawn.
  assert.deepEqual(await eventually(tabs, (t) => t.length === 2), ['Watchlist*', 'Account ideas']);
  await app.session.click(await app.session.find('[role=tab]:last-child'));
  assert.deepEqual(await eventually(shownSymbols, (s) => s.length === 1), ['AMD']);
});
