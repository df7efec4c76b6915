// A person who keeps the hands on the keyboard in the real window: the command line opens
// symbols and screens, "g" sequences go to the screens, the quote page's digits pick the
// chart ranges, and "?" lists every shortcut. The keys are WebDriver key actions.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Key, pressChord, pressKeys } from '../lib/keys.mjs';
import { scenarioForFile } from '../lib/scenario.mjs';

let app;
scenarioForFile((started) => ({ app } = started));

const keys = (...k) => pressKeys(app.session, ...k);
const headerReads = (text) => app.until('return document.querySelector("header").innerText.includes(arguments[0]);', { args: [text] });
const dialogLabel = () => app.execute('return document.querySelector("[role=dialog]")?.getAttribute("aria-label") ?? null;');
const checkedRange = () => app.execute('return document.querySelector("[role=radiogroup] [aria-checked=true]")?.innerText.trim() ?? null;');
const focusedText = () => app.execute('return document.activeElement?.innerText?.trim() ?? null;');

test('"/" then "nvda" and Enter opens NVDA; Escape gives the focus back where it was', async () => {
  await app.sees('Markets');
  // Start from a focused sidebar entry, which takes keys that are not text.
  await app.execute('[...document.querySelectorAll("nav button")].find((b) => b.innerText.startsWith("News")).focus();');
  await keys('/');
  assert.equal(await dialogLabel(), 'Command line');
  assert.equal(await app.execute('return document.activeElement.getAttribute("role");'), 'combobox');
  await keys(Key.Escape);
  assert.equal(await dialogLabel(), null);
  assert.match(await focusedText(), /^News/);

  await keys('/', 'nvda', Key.Enter);
  await headerReads('NVDA');
  assert.equal(await app.headerContext(), 'NVDA');
  assert.equal(await dialogLabel(), null);
});

test('Ctrl+K, "port" and Enter opens the portfolio; the arrows walk the hits and screens', async () => {
  await pressChord(app.session, [Key.Control], 'k');
  assert.equal(await dialogLabel(), 'Command line');
  await keys('port', Key.Enter);
  await headerReads('PORTFOLIO');

  // With the hits listed, ArrowUp from nothing highlighted goes round to the last entry.
  await keys('/', 'ms');
  await app.until('return document.querySelectorAll("[role=option]").length > 1;');
  await keys(Key.ArrowUp);
  const last = await app.execute(`const options = [...document.querySelectorAll('[role=option]')];
    return options.at(-1).getAttribute('aria-selected') === 'true' && options.at(-1).innerText;`);
  assert.ok(last, 'the last entry is highlighted');
  await keys(Key.ArrowDown, Key.Enter);
  // ArrowDown went round to the first entry, a symbol hit.
  await app.until('return document.querySelector("[role=dialog]") === null;');
  assert.match(await app.headerContext(), /^MS/);
});

test('"g w" opens the watchlist, "g m" the markets, and keys in a text field stay text', async () => {
  await keys('g', 'w');
  await headerReads('WATCHLIST');
  await keys('g', 'm');
  await headerReads('HOME');

  const field = await app.field('Search symbol or company');
  await app.session.click(field);
  await keys('gw');
  assert.equal(await app.value('Search symbol or company'), 'gw');
  assert.equal(await app.headerContext(), 'HOME');
  await app.fill('Search symbol or company', '');
  await app.execute('document.activeElement.blur();');
});

test('on the quote page "6" picks 5Y, "7" MAX, and "w" toggles the watchlist button', async () => {
  await keys('/', 'aapl', Key.Enter);
  await headerReads('AAPL');
  await app.until('return document.querySelector("[role=radiogroup]") !== null;');
  assert.equal(await checkedRange(), '1MO');
  await keys('6');
  await app.until('return document.querySelector("[role=radiogroup] [aria-checked=true]").innerText.trim() === "5Y";');
  await keys('7');
  await app.until('return document.querySelector("[role=radiogroup] [aria-checked=true]").innerText.trim() === "MAX";');

  // AAPL is on a fresh machine's watchlist.
  await app.sees('− Watchlist');
  await keys('w');
  await app.sees('+ Watchlist');
  await keys('w');
  await app.sees('− Watchlist');
});

test('"?" shows the sheet of every shortcut and Escape closes it; the sidebar opens it too', async () => {
  await keys('?');
  assert.equal(await dialogLabel(), 'Keyboard shortcuts');
  const sheet = await app.execute('return document.querySelector("[role=dialog]").innerText;');
  for (const does of ['Open the command line', 'Go to Watchlist', 'Chart range 5Y', 'Back to the news list']) {
    assert.ok(sheet.includes(does), `the sheet lists "${does}"`);
  }
  await keys(Key.Escape);
  assert.equal(await dialogLabel(), null);

  await app.goTo('Keyboard shortcuts');
  assert.equal(await dialogLabel(), 'Keyboard shortcuts');
  await keys(Key.Escape);
  assert.equal(await dialogLabel(), null);
  assert.match(await focusedText(), /^Keyboard shortcuts/);
});

test('in the article reader Backspace goes back to the news list, and so does Alt+←', async () => {
  for (const back of [() => keys(Key.Backspace), () => pressChord(app.session, [Key.Alt], Key.ArrowLeft)]) {
    await keys('g', 'n');
    await headerReads('NEWS');
    await app.until('return document.querySelector("main li button") !== null;');
    await app.session.click(await app.session.find('main li button'));
    await headerReads('NEWSARTICLE');
    await app.execute('document.activeElement.blur();');
    await back();
    await app.until('return document.querySelector(".app-header-context").innerText.trim() === "NEWS";');
  }
});
