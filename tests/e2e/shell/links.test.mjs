// Link interception: which clicks go to the desktop's default handler and which stay
// with the web view. Clicks are real pointer input through WebDriver.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openShell, openedUrls, eventually } from '../lib/shell.mjs';
import { startPageServer } from '../lib/pages.mjs';
import { shellWindow, xdotool } from '../lib/x11.mjs';

const KEYS = { ctrl: '\uE009', shift: '\uE008', alt: '\uE00A', meta: '\uE03D' };
let s;
let pages;

before(async () => {
  pages = await startPageServer();
  s = await openShell();
});
after(async () => {
  await s?.close();
  await pages?.close();
});

// Puts one link at a fixed place; `inner` wraps its text in a span, `shadow` puts it in
// a shadow tree, `prevent` adds a page handler that handles the click itself.
async function placeLink({ href, target, inner = false, shadow = false, prevent = false }) {
  await s.execute(
    `const [href, target, inner, shadow, prevent] = arguments;
     document.getElementById('probe-host')?.remove();
     const host = document.createElement('div');
     host.id = 'probe-host';
     host.style.cssText = 'position:fixed;left:100px;top:100px;width:300px;height:60px;z-index:99999;background:#fff';
     const root = shadow ? host.attachShadow({ mode: 'open' }) : host;
     const a = document.createElement('a');
     if (href !== null) a.setAttribute('href', href);
     if (target) a.setAttribute('target', target);
     a.style.cssText = 'display:block;width:300px;height:60px';
     a.innerHTML = inner ? '<span style="display:block;width:300px;height:60px">in span</span>' : 'link';
     if (prevent) a.addEventListener('click', (e) => e.preventDefault());
     window.__probeEvents = [];
     for (const type of ['click', 'auxclick']) a.addEventListener(type, () => window.__probeEvents.push(type));
     root.appendChild(a);
     document.body.appendChild(host);`,
    [href, target ?? null, inner, shadow, prevent],
  );
}

async function click({ keys = [], button = 0, xButton } = {}) {
  if (xButton) {
    // WebDriver's simulated middle button ends in a primary-button click event; real X
    // input does not, so this case goes through the X server.
    const id = await shellWindow();
    await xdotool('mousemove', '--window', id, '150', '130');
    await xdotool('click', String(xButton));
    return;
  }
  const down = keys.map((k) => ({ type: 'keyDown', value: KEYS[k] }));
  const up = keys.map((k) => ({ type: 'keyUp', value: KEYS[k] }));
  const pointer = [
    { type: 'pointerMove', origin: 'viewport', x: 150, y: 130, duration: 0 },
    { type: 'pointerDown', button },
    { type: 'pointerUp', button },
  ];
  const width = Math.max(down.length, 1);
  const keyTicks = [...down, ...Array(width - down.length).fill({ type: 'pause' }), ...pointer.map(() => ({ type: 'pause' })), ...up];
  const pointerTicks = [...Array(width).fill({ type: 'pause' }), ...pointer];
  await s.actions([
    { type: 'key', id: 'keyboard', actions: keyTicks },
    { type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: pointerTicks },
  ]);
  await s.releaseActions();
}

// Clicks and reports whether the URL reached the default handler and where the view is.
async function outcome(link, how) {
  await placeLink(link);
  const before = (await openedUrls()).length;
  await click(how);
  const opened = await eventually(openedUrls, (l) => l.length > before, 1500);
  const events = await s.execute('return window.__probeEvents;');
  return { opened: opened.slice(before), location: await s.url(), events };
}

const https = 'https://news.example.com/story?id=7';

const intercepted = [
  ['target _blank, https', { href: https, target: '_blank' }, {}],
  ['target _blank, mailto', { href: 'mailto:desk@example.com', target: '_blank' }, {}],
  ['target _blank, tel', { href: 'tel:+15550100', target: '_blank' }, {}],
  ['no target, Ctrl held', { href: https }, { keys: ['ctrl'] }],
  ['no target, Shift held', { href: https }, { keys: ['shift'] }],
  ['click on an element inside the link', { href: https, target: '_blank', inner: true }, {}],
  ['link inside a shadow tree', { href: https, target: '_blank', shadow: true }, {}],
];

for (const [name, link, how] of intercepted) {
  test(`handed to the system: ${name}`, async () => {
    const result = await outcome(link, how);
    assert.deepEqual(result.opened, [link.href]);
    assert.equal(result.location, 'orvane://app/');
  });
}

const leftAlone = [
  ['target _blank with Alt held', { href: https, target: '_blank' }, { keys: ['alt'] }],
  ['target _blank with Meta held', { href: https, target: '_blank' }, { keys: ['meta'] }],
  ['target _blank, middle button', { href: https, target: '_blank' }, { xButton: 2 }],
  ['target _blank, local file', { href: 'file:///etc/hosts', target: '_blank' }, {}],
  ['target _blank, other scheme', { href: 'ftp://files.example.com/a', target: '_blank' }, {}],
  ['a link without an address', { href: null, target: '_blank' }, {}],
  ['click already handled by the page', { href: https, target: '_blank', prevent: true }, {}],
];

for (const [name, link, how] of leftAlone) {
  test(`left to the web view: ${name}`, async () => {
    const result = await outcome(link, how);
    // The input reached the link, and nothing left the interface.
    assert.ok(result.events.length > 0, 'the link received no click');
    assert.deepEqual(result.opened, []);
    assert.equal(result.location, 'orvane://app/');
  });
}

test('a plain link clicked without keys is followed by the web view itself', async () => {
  const href = `${pages.origin}/plain`;
  const result = await outcome({ href }, {});
  assert.deepEqual(result.opened, []);
  assert.equal(await eventually(() => s.url(), (u) => u === href), href);
  await s.navigate('orvane://app/');
});
