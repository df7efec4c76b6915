// The web view's language when the environment names none (LANG=C.UTF-8, as on many
// servers and containers): the interface still gets a valid tag, and the quote page's
// chart, whose formatting goes through Intl, draws against the real service.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startServiceAndShell, stopServiceAndShell } from '../lib/scenario.mjs';

// The driver, and through it the shell, inherit this environment.
process.env.LANG = 'C.UTF-8';
for (const name of ['LC_ALL', 'LC_MESSAGES', 'LANGUAGE']) delete process.env[name];

let service;
let s;

before(async () => {
  ({ service, s } = await startServiceAndShell());
});

after(() => stopServiceAndShell({ s, service }));

test('the web view reports en-US, a tag Intl accepts, under the C locale', async () => {
  const result = await s.execute(`
    try {
      new Intl.NumberFormat(navigator.language).format(1234.5);
      new Intl.DateTimeFormat(navigator.language).format(0);
      return { ok: true, language: navigator.language, languages: navigator.languages };
    } catch (error) {
      return { ok: false, language: navigator.language, error: String(error) };
    }`);
  assert.equal(result.ok, true, result.error);
  assert.equal(result.language, 'en-US');
});

test('the quote page draws its chart without an error', async () => {
  await s.waitFor('return document.querySelector(\'input[aria-label="Search symbol or company"]\');');
  await s.execute(`
    window.__pageErrors = [];
    addEventListener('error', (event) => window.__pageErrors.push(String(event.message)));
    addEventListener('unhandledrejection', (event) => window.__pageErrors.push(String(event.reason)));`);

  const search = await s.find('input[aria-label="Search symbol or company"]');
  await s.click(search);
  await s.type(search, 'AAPL');
  await s.waitFor(`return [...document.querySelectorAll('.symbol-search-hit-symbol')].some((e) => e.textContent === 'AAPL');`);
  const hit = await s.findByText('AAPL', 'span');
  await s.click(hit);

  await s.waitFor(`return document.querySelector('.quote-panel-symbol')?.textContent === 'AAPL';`);
  // The price arrives from the service, and the chart has its points and a drawn surface.
  const price = await s.waitFor(`
    const text = document.querySelector('.quote-panel-price')?.textContent;
    return text && text !== '—' ? text : null;`, { timeoutMs: 15000 });
  assert.match(price, /^\$[\d,]+\.\d{2}$/);
  const canvas = await s.waitFor(`
    const canvases = [...document.querySelectorAll('.price-chart canvas')];
    const drawn = canvases.filter((c) => c.width > 0 && c.height > 0 && c.getBoundingClientRect().width > 0);
    return drawn.length ? { count: drawn.length, width: drawn[0].getBoundingClientRect().width } : null;`, { timeoutMs: 15000 });
  assert.ok(canvas.width > 100, `chart width ${canvas.width}`);
  assert.deepEqual(await s.execute('return window.__pageErrors;'), []);
});
