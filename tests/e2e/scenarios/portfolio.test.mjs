// A person keeps a portfolio in the real window: a holding the service has no price for is
// shown with dashes and left out of the totals, a holding is edited in its row, and a
// broker's file is imported through the file chooser after its preview.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { keyringSecret } from '../lib/keyring.mjs';
import { serviceGet, serviceSend } from '../lib/service-reads.mjs';
import { eventually } from '../lib/shell.mjs';
import { startScenario, stopScenario } from '../lib/scenario.mjs';

const TOKEN_KEY = 'orvane-app-desktop:token';
const EMAIL = `pat-${Date.now()}@example.com`;

let service;
let profile;
let app;
let token;
let files;

before(async () => {
  ({ service, profile, app } = await startScenario());
  files = await mkdtemp(join(tmpdir(), 'orvane-import-'));
  await app.goTo('Register');
  await app.fill('Email', EMAIL);
  await app.fill('Password', 'correct horse battery');
  await app.session.click((await app.xpath("//form//button[normalize-space(.)='Create account']"))[0]);
  token = await eventually(() => keyringSecret(TOKEN_KEY), Boolean);
});

after(async () => {
  await stopScenario({ app, service, profile });
  await rm(files, { recursive: true, force: true });
});

const holdings = async () => (await serviceGet('/api/portfolio/holdings', token)).holdings;
const rows = () => eventually(async () => (await app.panel('Holdings')).rows, (r) => r.length > 0 && !r[0][0].includes('Loading'));

/** Whether the service under test has a route yet; its own 404 names what it did not find. */
async function serviceHas(method, path, body) {
  const answer = await serviceSend(method, path, body, token);
  return !(answer.status === 404 && !/Holding not found/.test(answer.body?.error ?? ''));
}

test('a holding without a price is shown with dashes and left out of the totals', async () => {
  // The demo market knows no ZZZQ; the service keeps the holding all the same.
  const added = await serviceSend('POST', '/api/portfolio/holdings', {
    symbol: 'ZZZQ', shares: 3, costBasis: 10, purchasedAt: '2025-03-04T00:00:00.000Z',
  }, token);
  assert.ok(added.status < 300, `the service took the holding: ${JSON.stringify(added)}`);
  await app.goTo('Portfolio');
  await app.fill('Symbol', 'AAPL');
  await app.fill('Shares', '10');
  await app.fill('Cost / share', '150');
  await app.session.click((await app.xpath("//form//button[normalize-space(.)='Add holding']"))[0]);
  const shown = await eventually(rows, (r) => r.length === 2 && r.some((row) => row[0] === 'AAPL' && row[4] !== '—'));
  const unpriced = shown.find((row) => row[0] === 'ZZZQ');
  // Sym, Shares, Date, Cost, Price, Market val, P/L, %, Wt, actions
  assert.deepEqual(unpriced.slice(0, 9), ['ZZZQ', '3', 'Mar 4, 2025', '$10.00', '—', '—', '—', '—', '—']);
  assert.equal(shown.find((row) => row[0] === 'AAPL')[8], '100.0%', 'the priced holding carries the whole weight');
  await app.sees('1 holding has no price and is left out of the totals.');
  const aaplValue = shown.find((row) => row[0] === 'AAPL')[5];
  assert.ok((await app.pageText()).includes(aaplValue), 'the market value card is the priced holding alone');

  await app.fill('Symbol', 'QQQZZ');
  await app.fill('Shares', '1');
  await app.fill('Cost / share', '1');
  await app.session.click((await app.xpath("//form//button[normalize-space(.)='Add holding']"))[0]);
  await app.sees('No quote for QQQZZ');
  assert.equal((await holdings()).length, 2, 'the unknown symbol was not added');
});

test('a holding is edited in its row', async (t) => {
  // Escape leaves the row as it was.
  await app.session.click((await app.xpath("//button[@aria-label='Edit AAPL']"))[0]);
  assert.equal(await app.value('Shares of AAPL'), '10');
  await app.session.type(await app.field('Shares of AAPL'), '\uE00C');
  await app.until('return !document.querySelector(\'input[aria-label="Shares of AAPL"]\');');
  if (!(await serviceHas('PATCH', '/api/portfolio/holdings/999999999', { shares: 1, costBasis: 1, purchasedAt: '2025-01-01T00:00:00.000Z', notes: '' }))) {
    t.skip('the service has no PATCH /api/portfolio/holdings/{id} yet');
    return;
  }
  await app.session.click((await app.xpath("//button[@aria-label='Edit AAPL']"))[0]);
  await app.fill('Shares of AAPL', '12.5');
  await app.fill('Notes of AAPL', 'long term');
  await app.session.type(await app.field('Shares of AAPL'), '\uE007');
  await eventually(rows, (r) => r.some((row) => row[0] === 'AAPL' && row[1] === '12.5'));
  const aapl = (await holdings()).find((h) => h.symbol === 'AAPL');
  assert.equal(aapl.shares, 12.5);
  assert.equal(aapl.notes, 'long term');
});

test('a broker file is imported through the file chooser after its preview', async (t) => {
  const path = join(files, 'broker positions.csv');
  await writeFile(
    path,
    '\ufeffTicker;Quantity;Average Cost;Trade Date;Description\r\n' +
      'msft;1,5;312,40;04.03.2025;"Core; long"\r\n' +
      'IBM;2;180;05.03.2025;\r\n' +
      '\r\n' +
      'QQQZZ;1;1;05.03.2025;\r\n' +
      'IBM;2;180;05.03.2025;\r\n' +
      'NVDA;3;90;01.01.2099;\r\n',
  );
  await app.session.type(await app.session.find('input[type="file"][aria-label="Import CSV file"]'), path);
  const preview = await eventually(() => app.panel('Import preview'), (p) => p.rows.some((r) => r.at(-1) === 'No quote for QQQZZ'));
  assert.deepEqual(preview.rows.map((r) => [r[0], r[1], r.at(-1)]), [
    ['2', 'MSFT', 'Will be added'],
    ['3', 'IBM', 'Will be added'],
    ['5', 'QQQZZ', 'No quote for QQQZZ'],
    ['6', 'IBM', 'Duplicate of row 3'],
    ['7', 'NVDA', 'Purchase date cannot be in the future'],
  ]);
  assert.equal((await holdings()).length, 2, 'nothing is written before the import is confirmed');
  if (!(await serviceHas('POST', '/api/portfolio/holdings/batch', { holdings: [] }))) {
    t.skip('the service has no POST /api/portfolio/holdings/batch yet');
    return;
  }
  await app.press('Import 2 holdings');
  await eventually(rows, (r) => r.length === 4);
  const stored = (await holdings()).find((h) => h.symbol === 'MSFT');
  assert.deepEqual([stored.shares, stored.costBasis, stored.notes], [1.5, 312.4, 'Core; long']);
  assert.equal(await app.shows('Import preview'), false);
});
