// A person opens an account in the real window: registers, finds the watchlist on the
// server, records holdings valued at the service's prices, signs out and in, and stays
// signed in across a restart. The session token lives in the keyring and nowhere else.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from '../lib/app.mjs';
import { keyringSecret } from '../lib/keyring.mjs';
import { filesContaining } from '../lib/profile.mjs';
import { dollars, serviceGet, serviceQuotes } from '../lib/service-reads.mjs';
import { eventually } from '../lib/shell.mjs';
import { startScenario, stopScenario } from '../lib/scenario.mjs';

const TOKEN_KEY = 'orvane-app-desktop:token';
const NAME = 'Ada Lovelace';
const EMAIL = `ada-${Date.now()}@example.com`;
const PASSWORD = 'correct horse battery';

let service;
let profile;
let app;

before(async () => {
  ({ service, profile, app } = await startScenario());
});

after(() => stopScenario({ app, service, profile }));

const signedInAs = (name) =>
  app.until(`
    const nav = document.querySelector('nav');
    return nav.innerText.toUpperCase().includes('SIGNED IN') && [...nav.querySelectorAll('*')].some((e) => e.textContent.trim() === arguments[0]);
  `, { args: [name] });

const submit = async (text) => {
  const [button] = await app.xpath(`//form//button[normalize-space(.)='${text}']`);
  await app.session.click(button);
};

/** Every value of the page's local storage, joined. */
const localStorageText = () =>
  app.execute('return Object.keys(localStorage).map((k) => k + "=" + localStorage.getItem(k)).join("\\n");');

async function assertTokenOnlyInKeyring(token) {
  assert.ok(!(await localStorageText()).includes(token), 'the token is not in local storage');
  // Let the storage process write what it holds before the profile is searched.
  await new Promise((r) => setTimeout(r, 1000));
  assert.deepEqual(await filesContaining(profile.dataHome, token), [], 'no file of the profile holds the token');
}

/** The holdings table's expected rows for prices, as the interface writes them. */
function expectedHoldings(holdings, prices) {
  const values = holdings.map((h) => h.shares * prices[h.symbol]);
  const total = values.reduce((a, b) => a + b, 0);
  return {
    total: dollars(total),
    rows: holdings.map((h, i) => [
      h.symbol,
      dollars(prices[h.symbol]),
      dollars(values[i]),
      dollars(values[i] - h.shares * h.cost),
      `${((values[i] / total) * 100).toFixed(1)}%`,
    ]),
  };
}

test('register, keep lists on the server, sign out and in, and stay signed in across a restart', async () => {
  await app.goTo('Register');
  await app.fill('Name (optional)', NAME);
  await app.fill('Email', EMAIL);
  await app.fill('Password', PASSWORD);
  await submit('Create account');
  await signedInAs(NAME);
  assert.equal(await app.headerContext(), 'HOME');

  const token = await eventually(() => keyringSecret(TOKEN_KEY), Boolean);
  assert.ok(token, 'the keyring holds the session token');
  assert.equal((await serviceGet('/api/auth/me', token)).user.email, EMAIL);
  await assertTokenOnlyInKeyring(token);

  // The watchlist is now the account's, empty, not the machine's five defaults.
  await app.goTo('Watchlist');
  await app.until('return document.querySelector("main").innerText.toUpperCase().includes("SYNCED · " + arguments[0].toUpperCase());', { args: [EMAIL] });
  const watchlist = await eventually(() => app.panel('My watchlist'), (p) => !p.text.includes('Loading…'));
  assert.match(watchlist.text, /Empty\. Use the search bar above/);
  assert.deepEqual(watchlist.rows, []);
  // "+ Watchlist" now adds to the account's list; the machine's list stays untouched.
  await app.fill('Search symbol or company', 'ibm');
  await app.session.click((await app.xpath('//ul[@aria-label="Search results"]//button[.//*[normalize-space(.)="IBM"]]'))[0]);
  await app.press('+ Watchlist');
  await app.sees('− Watchlist');
  assert.deepEqual((await serviceGet('/api/watchlist/items', token)).items.map((i) => i.symbol), ['IBM']);
  assert.equal(await app.execute('return localStorage.getItem("orvane-app-desktop:watchlist");'), null);

  await app.goTo('Portfolio');
  await app.panel('Add holding');
  await app.fill('Symbol', 'AAPL');
  await app.fill('Shares', '0');
  await app.fill('Cost / share', '150');
  await submit('Add holding');
  await app.sees('Shares must be positive');
  assert.deepEqual((await serviceGet('/api/portfolio/holdings', token)).holdings, [], 'nothing was sent');

  const holdings = [
    { symbol: 'AAPL', shares: 10, cost: 150 },
    { symbol: 'MSFT', shares: 4, cost: 500 },
  ];
  for (const h of holdings) {
    await app.fill('Symbol', h.symbol);
    await app.fill('Shares', String(h.shares));
    await app.fill('Cost / share', String(h.cost));
    await submit('Add holding');
    await app.until('return document.querySelectorAll("tbody tr").length === arguments[0];', { args: [holdings.indexOf(h) + 1] });
  }
  assert.ok(!(await app.shows('Shares must be positive')), 'the error went with the next submission');

  const before = await serviceQuotes(['AAPL', 'MSFT']);
  const shown = await eventually(
    async () => (await app.panel('Holdings')).rows,
    (rows) => rows.length === 2 && rows.every((r) => r[4] !== '—'),
  );
  const pageText = await app.pageText();
  const after = await serviceQuotes(['AAPL', 'MSFT']);
  const byPrices = [before, after].map((quotes) =>
    expectedHoldings(holdings, Object.fromEntries(Object.entries(quotes).map(([s, q]) => [s, q.regularMarketPrice]))),
  );
  // Sym, Shares, Date, Cost, Price, Market val, P/L, %, Wt, actions
  const table = shown.map((r) => [r[0], r[4], r[5], r[6], r[8]]);
  assert.ok(byPrices.some((e) => JSON.stringify(e.rows) === JSON.stringify(table)),
    `holdings ${JSON.stringify(table)} agree with the service's prices: ${JSON.stringify(byPrices.map((e) => e.rows))}`);
  assert.ok(byPrices.some((e) => pageText.includes(e.total)), 'the market value card shows the total');

  await app.press('Sign out');
  await app.sees('Sign in to track holdings across devices.');
  assert.equal(await app.headerContext(), 'PORTFOLIO', 'signing out stays on the screen');
  assert.equal(await eventually(() => keyringSecret(TOKEN_KEY), (v) => v === null), null, 'signing out clears the keyring');
  const meWithOldToken = () => serviceGet('/api/auth/me', token).then(() => 'accepted', (error) => error.message);
  assert.equal(await eventually(meWithOldToken, (v) => v !== 'accepted'), 'GET /api/auth/me: 401',
    'signing out revoked the token on the service');

  await app.goTo('Sign in');
  await app.fill('Email', EMAIL);
  await app.fill('Password', PASSWORD);
  await submit('Sign in');
  await signedInAs(NAME);
  assert.equal(await app.headerContext(), 'HOME');
  const second = await eventually(() => keyringSecret(TOKEN_KEY), Boolean);
  assert.equal((await serviceGet('/api/auth/me', second)).user.email, EMAIL);

  await app.close();
  app = await openApp({ env: profile.env });
  await signedInAs(NAME);
  await app.goTo('Portfolio');
  const kept = await eventually(async () => (await app.panel('Holdings')).rows.map((r) => r[0]).sort(), (s) => s.length === 2);
  assert.deepEqual(kept, ['AAPL', 'MSFT']);
  await assertTokenOnlyInKeyring(second);
  assert.deepEqual(await filesContaining(profile.dataHome, token), []);
});
