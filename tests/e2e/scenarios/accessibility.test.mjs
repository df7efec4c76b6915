// Every screen of the real window checked by axe-core, the accessibility rules engine, in
// the states a person meets: with data, with a notice or a form error, signed out and in,
// and with the command line and the shortcut sheet open. No rule of impact "serious" or
// "critical" may be broken; what each screen breaks is reported by impact.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { axeViolations, byImpact, describe, severe } from '../lib/axe.mjs';
import { allQuotesShown } from '../lib/dashboard.mjs';
import { Key, pressKeys } from '../lib/keys.mjs';
import { scenarioForFile } from '../lib/scenario.mjs';

let app;
scenarioForFile((started) => ({ app } = started));

const submit = async (text) => {
  const [button] = await app.xpath(`//form//button[normalize-space(.)='${text}']`);
  await app.session.click(button);
};

// Each screen: how a person gets there and what they wait for, in the order walked.
const SCREENS = [
  ['markets dashboard', () => allQuotesShown(app, 10000)],
  [
    'quote page',
    async () => {
      await app.fill('Search symbol or company', 'aapl');
      await app.session.click((await app.xpath('//ul[@aria-label="Search results"]//button[.//*[normalize-space(.)="AAPL"]]'))[0]);
      await app.until('return /\\d[KMBT]$/.test([...document.querySelectorAll("main *")].find((e) => e.textContent.startsWith("Mkt cap"))?.textContent ?? "");');
      await app.until('return document.querySelectorAll("main canvas").length > 0;');
    },
  ],
  ['news list', async () => {
    await app.goTo('News');
    await app.until('return document.querySelectorAll("main li button").length > 0;');
  }],
  ['article reader', async () => {
    await app.session.click(await app.session.find('main li button'));
    await app.sees('Open original ↗');
  }],
  ['watchlist', async () => {
    await app.goTo('Watchlist');
    await app.until('return [...document.querySelectorAll("tbody tr td")].some((td) => td.innerText.startsWith("$"));');
  }],
  ['portfolio, signed out', async () => {
    await app.goTo('Portfolio');
    await app.sees('Sign in to track holdings across devices.');
  }],
  ['alerts, with an alert', async () => {
    await app.goTo('Alerts');
    await app.fill('Symbol', 'tsla');
    await app.fill('Price', '150');
    await app.press('Add');
    await app.sees('TSLA');
  }],
  ['settings, just saved', async () => {
    await app.goTo('Settings');
    await app.press('Save');
    await app.sees('Saved.');
  }],
  ['download screen', async () => {
    await app.goTo('Get the app');
    await app.until('return document.querySelectorAll("main a, main button").length > 0;');
  }],
  ['sign-in form with an error', async () => {
    await app.goTo('Sign in');
    await app.fill('Email', 'nobody@example.com');
    await app.fill('Password', 'not the password');
    await submit('Sign in');
    await app.until('return document.querySelector("form [role=alert], form .account-form-error")?.innerText.trim();');
  }],
  ['registration form', async () => {
    await app.goTo('Register');
    await app.field('Email');
  }],
  ['portfolio, signed in with a holding', async () => {
    await app.fill('Name (optional)', 'Grace Hopper');
    await app.fill('Email', `grace-${Date.now()}@example.com`);
    await app.fill('Password', 'correct horse battery');
    await submit('Create account');
    await app.sees('Sign out');
    await app.goTo('Portfolio');
    await app.fill('Symbol', 'MSFT');
    await app.fill('Shares', '3');
    await app.fill('Cost / share', '400');
    await submit('Add holding');
    await app.until('return document.querySelectorAll("tbody tr").length === 1;');
  }],
  ['command line with hits', async () => {
    await app.goTo('Markets');
    await pressKeys(app.session, '/');
    await app.until('return document.activeElement?.getAttribute("role") === "combobox";');
    await pressKeys(app.session, 'ms');
    await app.until('return document.querySelectorAll("[role=listbox] [role=option]").length > 2;');
    await pressKeys(app.session, Key.ArrowDown);
  }],
  ['shortcut sheet', async () => {
    await pressKeys(app.session, Key.Escape);
    await pressKeys(app.session, '?');
    await app.until('return document.querySelector("[role=dialog]")?.getAttribute("aria-label") === "Keyboard shortcuts";');
  }],
];

/**
 * Page function body: the controls Tab can reach, in document order, each with the border
 * colour it shows unfocused (fields mark their focus by their border instead of a ring).
 */
const TABBABLE = `
  const all = [...document.querySelectorAll('a[href], button, input, select, textarea, [tabindex]')];
  const reachable = all.filter((e) => !e.disabled && e.tabIndex >= 0 && e.getClientRects().length > 0);
  window.__unfocusedBorders = new Map(reachable.map((e) => [e, getComputedStyle(e).borderTopColor]));
  return { count: reachable.length, positive: all.filter((e) => e.tabIndex > 0).length };
`;
/** Page function body: where the focus is, in that order, and whether it shows. */
const FOCUS = `
  const e = document.activeElement;
  const order = [...window.__unfocusedBorders.keys()].indexOf(e);
  const style = getComputedStyle(e);
  const ring = style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 1;
  const border = window.__unfocusedBorders.get(e) !== style.borderTopColor;
  return { order, shown: ring || border, what: e.tagName + '.' + e.className + ' ' + (e.innerText || e.getAttribute('aria-label') || '').slice(0, 30) };
`;

test('Tab walks every control of the dashboard in document order, each with a visible focus', async () => {
  await app.goTo('Markets');
  await allQuotesShown(app, 10000);
  await app.execute('document.activeElement.blur();');
  const { count, positive } = await app.execute(TABBABLE);
  assert.equal(positive, 0, 'no control jumps the order with a positive tabindex');
  assert.ok(count > 40, `the dashboard has its controls (${count})`);
  for (let stop = 0; stop < count; stop++) {
    await pressKeys(app.session, Key.Tab);
    const focus = await app.execute(FOCUS);
    assert.equal(focus.order, stop, `Tab stop ${stop} is the next control: ${focus.what}`);
    assert.ok(focus.shown, `the focus shows on ${focus.what}`);
  }
});

for (const [screen, reach] of SCREENS) {
  test(`axe-core finds nothing serious or critical on the ${screen}`, async (t) => {
    await reach();
    const violations = await axeViolations(app.session);
    t.diagnostic(`${screen}: ${JSON.stringify(byImpact(violations))}`);
    for (const line of describe(violations)) t.diagnostic(`  ${line}`);
    assert.deepEqual(severe(violations).map((v) => v.id), [], `serious or critical violations on the ${screen}`);
  });
}
