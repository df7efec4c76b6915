// What the shell hands the interface and keeps for it: the read-only start-up object,
// the embedded document, and local storage that survives a restart.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withShell } from '../lib/shell.mjs';

test('window.orvane holds the build settings and cannot be changed', async () => {
  await withShell(async (s) => {
    const info = await s.execute(`
      'use strict';
      const attempts = [];
      for (const change of [
        () => { window.orvane = {}; },
        () => { window.orvane.serviceOrigin = 'https://evil.example'; },
        () => { delete window.orvane; },
        () => { Object.defineProperty(window, 'orvane', { value: 1 }); },
      ]) {
        try { change(); attempts.push('changed'); } catch { attempts.push('refused'); }
      }
      return { info: window.orvane, frozen: Object.isFrozen(window.orvane), attempts };
    `);
    assert.match(info.info.serviceOrigin, /^https?:\/\/[^/]+$/);
    assert.equal(info.info.version, '0.2.0');
    assert.equal(info.frozen, true);
    assert.deepEqual(info.attempts, ['refused', 'refused', 'refused', 'refused']);
  });
});

test('the embedded document answers every path, with the types of its files', async () => {
  await withShell(async (s) => {
    const result = await s.executeAsync(`
      const done = arguments[0];
      const probe = async (path) => {
        const r = await fetch(path);
        const text = await r.text();
        return { path, type: r.headers.get('content-type'), html: text.includes('id="root"') };
      };
      const script = document.querySelector('script[type=module]')?.getAttribute('src');
      const style = document.querySelector('link[rel=stylesheet]')?.getAttribute('href');
      Promise.all(['/', '/index.html', '/no/such/page', script, style, '/icon.svg'].filter(Boolean).map(probe))
        .then((r) => done({ results: r, script, style, secure: isSecureContext }), (e) => done(String(e)));
    `);
    assert.equal(result.secure, true);
    const byPath = Object.fromEntries(result.results.map((r) => [r.path, r]));
    for (const path of ['/', '/index.html', '/no/such/page']) {
      assert.equal(byPath[path].type, 'text/html', path);
      assert.equal(byPath[path].html, true, path);
    }
    assert.equal(byPath[result.script].type, 'text/javascript');
    if (result.style) assert.equal(byPath[result.style].type, 'text/css');
    assert.equal(byPath['/icon.svg'].type, 'image/svg+xml');
  });
});

test('local storage survives a restart of the shell', async () => {
  const value = `kept-${Date.now()}`;
  await withShell(async (s) => {
    await s.execute(`localStorage.setItem('orvane-app-desktop:e2e-probe', arguments[0]);`, [value]);
    // Let the network process write the item before the shell goes away.
    await new Promise((r) => setTimeout(r, 1000));
  });
  await withShell(async (s) => {
    assert.equal(await s.execute(`return localStorage.getItem('orvane-app-desktop:e2e-probe');`), value);
    await s.execute(`localStorage.removeItem('orvane-app-desktop:e2e-probe');`);
  });
});
