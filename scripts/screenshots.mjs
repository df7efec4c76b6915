// Takes the README's pictures from the real window at 1280 × 800 against the demo service,
// driving the interface as a person would: the dashboard, the command line, a quote page, an
// article, the watchlist (alone, and with more lists in its tab row), a registered user's
// portfolio (also in several currencies, and a file in the import preview), the alerts and
// the settings. Run inside the hermetic desktop session (make screenshots does):
//
//   scripts/desktop-session node scripts/screenshots.mjs [out-folder]
import { mkdir, mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { Key, pressKeys } from '../tests/e2e/lib/keys.mjs';
import { openShell } from '../tests/e2e/lib/shell.mjs';
import { startService } from '../tests/e2e/lib/service.mjs';

const out = resolve(process.argv[2] ?? 'docs/screenshots');
// Without a GPU the shell hands frames over in shared memory, where WebKitWebDriver's
// snapshot of a page with a chart canvas can wait for ever; the DMA-BUF path draws the same
// pixels and answers snapshots.
process.env.WEBKIT_DISABLE_DMABUF_RENDERER ??= '0';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function shoot(s, name) {
  await sleep(600); // let fades and the chart's first frame settle
  await writeFile(join(out, `${name}.png`), await s.screenshot());
  console.log(`${name}.png`);
}

const textShown = (text) => `return document.body.textContent.includes(${JSON.stringify(text)});`;

async function nav(s, label) {
  await s.click(await s.findByText(label, "span[@class='sidebar-entry-label']"));
}

async function fill(s, css, text) {
  const element = await s.find(css);
  await s.clear(element);
  await s.type(element, text);
}

/** Adds a holding through the form and waits for its row. */
async function addHolding(s, symbol, shares, cost) {
  await s.waitFor(`return document.querySelector('.add-holding-submit') && !document.querySelector('.add-holding-submit').disabled;`);
  const inputs = await s.findAll('.add-holding-input');
  for (const [index, text] of [[0, symbol], [1, shares], [2, cost]]) {
    await s.clear(inputs[index]);
    await s.type(inputs[index], text);
  }
  await s.click(await s.find('.add-holding-submit'));
  await s.waitFor(`return [...document.querySelectorAll('.data-table-row td:first-child')].some((td) => td.innerText.trim() === ${JSON.stringify(symbol)});`);
}

await mkdir(out, { recursive: true });
const service = await startService();
const s = await openShell();
try {
  await s.setWindowRect({ width: 1280, height: 800 });
  // Dashboard: every one of the 39 quotes shown.
  await s.waitFor(`return document.querySelectorAll('.index-tile').length === 8 &&
    ![...document.querySelectorAll('.index-tile, .quote-group-cell')].some((e) => e.innerText.includes('—'));`,
  { timeoutMs: 20000 });
  await s.waitFor(textShown('Top gainers'));
  await shoot(s, 'dashboard');

  // The command line over the dashboard, with the hits for what was typed.
  await pressKeys(s, '/', 'a');
  await s.waitFor(`return document.querySelectorAll('[role=listbox] [role=option]').length > 3;`);
  await pressKeys(s, Key.ArrowDown);
  await shoot(s, 'command-line');
  await pressKeys(s, Key.Escape);

  // Look up a symbol through the search box.
  await s.type(await s.find('input[aria-label="Search symbol or company"]'), 'amd');
  const hit = await s.waitFor(`return document.querySelector('.symbol-search-hit-symbol') !== null;`);
  if (hit) await s.click(await s.find('.symbol-search-hit-symbol'));
  await s.waitFor(`return document.querySelector('.quote-page canvas') !== null && ${JSON.stringify('AMD')} === document.querySelector('.app-header-context').innerText;`);
  // The summary's figures arrive with the quote; wait until the market cap is filled in.
  await s.waitFor(`return /\\d[KMBT]$/.test([...document.querySelectorAll('.stat-cell')].find((c) => c.textContent.startsWith('Mkt cap'))?.textContent ?? '');`);
  await s.click(await s.findByText('+ Watchlist', 'button'));
  await s.waitFor(textShown('− Watchlist'));
  await shoot(s, 'quote');

  // The same chart with studies: compared with the S&P 500, the 50-point average and volume,
  // the legend read under the pointer. Turned off again afterwards, as a person would.
  await s.click(await s.findByText('1Y', 'button'));
  await s.click(await s.findByText('Compare', 'button'));
  await s.waitFor(`return document.querySelector('.compare-picker-entry') !== null;`);
  await s.click(await s.find('.compare-picker-entry'));
  await s.click(await s.findByText('MA 50', 'button'));
  await s.click(await s.findByText('Volume', 'button'));
  await s.waitFor(`return document.querySelector('.chart-studies-compared') !== null;`);
  await sleep(800);
  const box = await s.execute(`const r = document.querySelector('.price-chart').getBoundingClientRect();
    return { x: Math.round(r.left + r.width * 0.7), y: Math.round(r.top + r.height * 0.4) };`);
  await s.actions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
    actions: [{ type: 'pointerMove', origin: 'viewport', x: box.x, y: box.y, duration: 0 }] }]);
  await s.waitFor(`return document.querySelector('.price-chart-legend') !== null;`);
  await shoot(s, 'quote-studies');
  await s.releaseActions();
  for (const label of ['Compare', 'MA 50', 'Volume', '1MO']) await s.click(await s.findByText(label, 'button'));

  // An article from the news list.
  await nav(s, 'News');
  await s.waitFor(`return document.querySelector('.headline-row button, li button') !== null;`);
  await s.click(await s.find('li button'));
  await s.waitFor(textShown('Open original'));
  await shoot(s, 'article');

  // The local watchlist, with the symbol just added and each symbol's day drawn.
  await nav(s, 'Watchlist');
  await s.waitFor(`return [...document.querySelectorAll('.data-table-row td:nth-child(3)')].some((td) => td.innerText.startsWith('$')) && document.body.textContent.includes('AMD');`);
  await s.waitFor(`return document.querySelectorAll('.sparkline-line').length >= 6;`);
  await shoot(s, 'watchlist');

  // Two more lists, one filled from the quote pages' menu of lists, shown in the tab row.
  for (const name of ['Semiconductors', 'Ideas']) {
    await s.click(await s.findByText('+ New list', 'button'));
    await fill(s, 'input[aria-label="List name"]', name);
    await pressKeys(s, Key.Enter);
    await s.waitFor(`return [...document.querySelectorAll('[role=tab]')].some((t) => t.innerText.trim() === ${JSON.stringify(name)});`);
  }
  for (const symbol of ['NVDA', 'AMD', 'AVGO', 'QCOM', 'INTC', 'TXN', 'MU']) {
    await fill(s, 'input[aria-label="Search symbol or company"]', symbol.toLowerCase());
    const hit = `[...document.querySelectorAll('.symbol-search-hit-symbol')].find((e) => e.innerText.trim() === ${JSON.stringify(symbol)})`;
    await s.waitFor(`return ${hit} !== undefined;`);
    const [button] = await s.findAll(`//ul[@aria-label="Search results"]//button[.//*[normalize-space(.)="${symbol}"]]`, 'xpath');
    await s.click(button);
    await s.waitFor(`return document.querySelector('.app-header-context').innerText === ${JSON.stringify(symbol)};`);
    await s.click(await s.find(`button[aria-label="Lists for ${symbol}"]`));
    const entry = `[...document.querySelectorAll('[role=menuitemcheckbox]')].find((e) => e.innerText.includes('Semiconductors'))`;
    await s.waitFor(`return ${entry} !== undefined;`);
    await s.execute(`${entry}.click();`);
    await s.waitFor(`return ${entry}.getAttribute('aria-checked') === 'true';`);
    await pressKeys(s, Key.Escape);
  }
  await nav(s, 'Watchlist');
  await s.waitFor(`return document.querySelectorAll('[role=tab]').length === 3;`);
  await s.click(await s.findByText('Semiconductors', 'button'));
  await s.waitFor(`return document.querySelectorAll('tbody tr').length === 7 && [...document.querySelectorAll('.data-table-row td:nth-child(3)')].every((td) => td.innerText.startsWith('$'));`);
  await s.waitFor(`return document.querySelectorAll('.sparkline-line').length === 7;`);
  await shoot(s, 'watchlist-lists');

  // Register, then a portfolio with holdings.
  await s.click(await s.findByText('Register', 'button'));
  await fill(s, 'input[autocomplete="name"]', 'Alex Morgan');
  await fill(s, 'input[type="email"]', 'alex@example.test');
  await fill(s, 'input[type="password"]', 'correct horse battery');
  await s.click(await s.find('.account-form-submit'));
  await s.waitFor(textShown('Sign out'), { timeoutMs: 15000 });

  await nav(s, 'Portfolio');
  const holdings = [
    ['AAPL', '25', '182.40'],
    ['MSFT', '10', '401.15'],
    ['NVDA', '40', '118.90'],
    ['XOM', '30', '112.05'],
  ];
  for (const holding of holdings) await addHolding(s, ...holding);
  await s.waitFor(`return ![...document.querySelectorAll('.data-table-row')].some((r) => r.innerText.includes('$0.00'));`);
  await shoot(s, 'portfolio');

  // Listings in euros, yen and pence beside the dollar ones, totalled in dollars; the demo
  // quotes no Hong Kong dollar rate, so that one is left out of the totals.
  for (const holding of [['SAP.DE', '12', '198.40'], ['7203.T', '100', '2650'], ['SHEL.L', '150', '24.10'], ['^HSI', '1', '16500']]) {
    await addHolding(s, ...holding);
  }
  await s.waitFor(`return [...document.querySelectorAll('.data-table-row')].some((r) => r.innerText.includes('¥'));`);
  await shoot(s, 'portfolio-currencies');

  // A broker's file in the import preview, before anything is written; then cancelled.
  const brokerFile = join(await mkdtemp(join(tmpdir(), 'orvane-shots-')), 'positions.csv');
  await writeFile(brokerFile, [
    'Ticker;Quantity;Average Cost;Trade Date;Description',
    'AMD;15;142,80;04.03.2025;Core position',
    'GOOGL;8;171,25;12.05.2025;',
    'ZZZQ;5;10;12.05.2025;',
    'AMD;15;142,80;04.03.2025;Core position',
    'TSLA;4;abc;12.05.2025;',
    'META;3;480;01.01.2099;',
    '',
  ].join('\r\n'));
  await s.type(await s.find('input[type="file"]'), brokerFile);
  await s.waitFor(textShown('No quote for ZZZQ'));
  await s.execute(`document.querySelector('.import-preview').scrollIntoView({ block: 'center' });`);
  await shoot(s, 'import-preview');
  await s.click(await s.findByText('Cancel', 'button'));


  // Alerts: one that holds at once, one that is armed.
  await nav(s, 'Alerts');
  for (const [symbol, direction, price] of [['aapl', 'above', '1'], ['tsla', 'below', '150']]) {
    await fill(s, 'input[aria-label="Symbol"]', symbol);
    await s.execute(`const select = document.querySelector('select[aria-label="Direction"]');
      select.value = arguments[0]; select.dispatchEvent(new Event('change', { bubbles: true }));`, [direction]);
    await fill(s, 'input[aria-label="Price"]', price);
    await s.click(await s.findByText('Add', 'button'));
    await s.waitFor(textShown(symbol.toUpperCase()));
  }
  await shoot(s, 'alerts');

  await nav(s, 'Settings');
  await s.waitFor(textShown('Refresh interval'));
  await s.click(await s.findByText('Save', 'button'));
  await s.waitFor(textShown('Saved.'));
  await shoot(s, 'settings');
} finally {
  await s.close();
  await service.stop();
}
