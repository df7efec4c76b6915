// Who can reach the command bridge: the shell's own top-level document only. Remote
// pages, frames and unknown operations are refused; malformed calls do not hurt.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openShell, bridgeCallScript, openedUrls, eventually } from '../lib/shell.mjs';
import { startPageServer } from '../lib/pages.mjs';

let s;
let pages;
const call = (op, args = {}) => s.executeAsync(bridgeCallScript, [op, args]);

// Framed inside the shell document: tries the bridge when asked, reports to its parent.
const framedPage = `<!doctype html><script>
  addEventListener('message', () => {
    let replied = false;
    addEventListener('orvane-bridge-reply', () => { replied = true; });
    dispatchEvent(new CustomEvent('orvane-bridge-call', {
      detail: JSON.stringify({ id: 1, op: 'notification.is_permission_granted', args: {} }) }));
    setTimeout(() => parent.postMessage({ framed: true, replied,
      handlers: typeof window.webkit?.messageHandlers?.orvane }, '*'), 1000);
  });
</script>`;

before(async () => {
  pages = await startPageServer({ framed: framedPage });
  s = await openShell();
});
after(async () => {
  await s?.close();
  await pages?.close();
});

test('the shell document reaches its services through the bridge', async () => {
  // The handler lives in the relay's isolated world, never in the page's.
  assert.equal(await s.execute('return typeof window.webkit?.messageHandlers?.orvane;'), 'undefined');
  const granted = await call('notification.is_permission_granted');
  assert.equal(granted.ok, true);
  assert.equal(granted.value, true);
  const opened = await call('opener.open_url', { url: 'https://example.com/downloads/orvane.deb' });
  assert.equal(opened.ok, true);
  assert.ok((await eventually(openedUrls, (l) => l.includes('https://example.com/downloads/orvane.deb'))).length);
});

test('refusals name the operation or the URL', async () => {
  const outside = await call('shell.execute', { program: '/bin/sh' });
  assert.equal(outside.ok, false);
  assert.match(outside.error, /^shell\.execute not allowed/);

  const missing = await call('window.title');
  assert.equal(missing.ok, false);
  assert.equal(missing.error, 'window.title is not available in this shell');

  const file = await call('opener.open_url', { url: 'file:///etc/passwd' });
  assert.equal(file.ok, false);
  assert.match(file.error, /file:\/\/\/etc\/passwd/);
});

test('malformed calls are rejected with a text and the bridge keeps working', async () => {
  const replies = await s.executeAsync(`
    const done = arguments[0];
    const seen = [];
    const onReply = (e) => seen.push(JSON.parse(e.detail));
    window.addEventListener('orvane-bridge-reply', onReply);
    const send = (detail) => window.dispatchEvent(new CustomEvent('orvane-bridge-call', { detail }));
    send('not json');
    send(JSON.stringify({ id: 'm1', args: {} }));
    send(JSON.stringify({ id: 'm2', op: 'opener.open_url', args: 'https://x.example/' }));
    send(JSON.stringify({ id: 'm3', op: 'opener.open_url', args: { url: 42 } }));
    send(JSON.stringify({ id: 'm4', op: 'notification.notify', args: { pad: 'x'.repeat(40 * 1024 * 1024) } }));
    setTimeout(() => { window.removeEventListener('orvane-bridge-reply', onReply); done(seen); }, 2500);
  `);
  const byId = Object.fromEntries(replies.map((r) => [String(r.id), r]));
  assert.match(byId.null.error, /not valid JSON/);
  assert.match(byId.m1.error, /'op' must be a string/);
  assert.match(byId.m2.error, /arguments must be a JSON object/);
  assert.match(byId.m3.error, /'url' must be a string/);
  assert.match(byId.m4.error, /too large/);
  for (const r of replies) assert.equal(r.ok, false);
  assert.equal((await call('notification.is_permission_granted')).value, true);
});

test('a frame inside the shell document is refused', async () => {
  const reply = await s.executeAsync(`
    const [script, done] = arguments;
    const frame = document.createElement('iframe');
    frame.src = '/index.html?frame';
    frame.onload = () => {
      const w = frame.contentWindow;
      const id = 'frame-call';
      // The interface in the frame makes calls of its own; wait for the answer to this one.
      w.addEventListener('orvane-bridge-reply', (e) => {
        const reply = JSON.parse(e.detail);
        if (reply.id !== id) return;
        frame.remove();
        done(reply);
      });
      w.dispatchEvent(new w.CustomEvent('orvane-bridge-call', {
        detail: JSON.stringify({ id, op: 'notification.is_permission_granted', args: {} }) }));
    };
    setTimeout(() => done({ timeout: true }), 3000);
    document.body.appendChild(frame);
  `, [bridgeCallScript]);
  assert.equal(reply.ok, false);
  assert.match(reply.error, /^notification\.is_permission_granted not allowed/);
});

test('a page on 127.0.0.1 in the view has no bridge, no shell scripts and no shell files', async () => {
  await s.navigate(`${pages.origin}/remote`);
  const seen = await s.executeAsync(`
    const done = arguments[0];
    let replied = false;
    window.addEventListener('orvane-bridge-reply', () => { replied = true; });
    window.dispatchEvent(new CustomEvent('orvane-bridge-call', {
      detail: JSON.stringify({ id: 1, op: 'opener.open_url', args: { url: 'https://example.com/from-remote' } }) }));
    const img = new Image();
    let shellFile = 'pending';
    img.onload = () => { shellFile = 'loaded'; };
    img.onerror = () => { shellFile = 'blocked'; };
    img.src = 'orvane://app/icon.svg';
    setTimeout(() => done({
      replied,
      handlers: typeof window.webkit?.messageHandlers?.orvane,
      orvane: typeof window.orvane,
      notification: String(window.Notification).includes('[native code]'),
      shellFile,
    }), 1500);
  `);
  assert.deepEqual(seen, {
    replied: false,
    handlers: 'undefined',
    orvane: 'undefined',
    notification: true,
    shellFile: 'blocked',
  });
  assert.ok(!(await openedUrls()).includes('https://example.com/from-remote'));
  await s.navigate('orvane://app/');
});

test('a page on 127.0.0.1 in a frame of the shell document cannot reach the bridge', async () => {
  const seen = await s.executeAsync(`
    const [origin, done] = arguments;
    const frame = document.createElement('iframe');
    frame.src = origin + '/framed';
    frame.onload = () => {
      frame.contentWindow.postMessage('go', '*');
    };
    window.addEventListener('message', (e) => { if (e.data && e.data.framed) done(e.data); });
    setTimeout(() => done({ timeout: true }), 4000);
    document.body.appendChild(frame);
  `, [pages.origin]);
  assert.deepEqual(seen, { framed: true, replied: false, handlers: 'undefined' });
});
