// The main window: title, size, minimum size, no page zoom, closing ends the process.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { withShell, eventually } from '../lib/shell.mjs';
import { shellWindow, windowProperty, xdotool } from '../lib/x11.mjs';

const viewport = (s) => s.execute('return [innerWidth, innerHeight];');

test('the window is titled Orvane and opens at 1280 × 800', async () => {
  await withShell(async (s) => {
    const id = await shellWindow();
    assert.equal(await xdotool('getwindowname', id), 'Orvane');
    assert.deepEqual(await viewport(s), [1280, 800]);
    assert.equal(await s.url(), 'orvane://app/');
  });
});

test('the window cannot be made smaller than 960 × 600 but resizes freely above', async () => {
  await withShell(async (s) => {
    const hints = await windowProperty(await shellWindow(), 'WM_NORMAL_HINTS');
    assert.match(hints, /minimum size: 960 by 600/);
    assert.doesNotMatch(hints, /maximum size/);

    await s.setWindowRect({ width: 700, height: 400 });
    const [w, h] = await eventually(() => viewport(s), ([vw, vh]) => vw === 960 && vh === 600);
    assert.deepEqual([w, h], [960, 600]);

    await s.setWindowRect({ width: 1500, height: 950 });
    assert.deepEqual(await eventually(() => viewport(s), ([vw]) => vw === 1500), [1500, 950]);

    await s.cmd('POST', '/window/maximize', {});
    const [mw] = await eventually(() => viewport(s), ([vw]) => vw > 1500);
    assert.ok(mw > 1500, `maximized width ${mw}`);
  });
});

test('Ctrl with plus, minus, 0 or the mouse wheel does not zoom the page', async () => {
  await withShell(async (s) => {
    const id = await shellWindow();
    await xdotool('windowactivate', '--sync', id);
    await xdotool('mousemove', '--window', id, '400', '300');
    await xdotool('key', 'ctrl+plus', 'ctrl+equal', 'ctrl+plus', 'ctrl+minus', 'ctrl+0');
    await xdotool('keydown', 'ctrl');
    await xdotool('click', '--repeat', '3', '4');
    await xdotool('click', '--repeat', '2', '5');
    await xdotool('keyup', 'ctrl');
    // Give any zoom a moment to show, then check the layout width is still the window's.
    await new Promise((r) => setTimeout(r, 300));
    assert.deepEqual(await viewport(s), [1280, 800]);
  });
});

test('closing the window ends the process', async () => {
  await withShell(async () => {
    const id = await shellWindow();
    const pid = Number(await xdotool('getwindowpid', id));
    await xdotool('windowactivate', '--sync', id);
    await xdotool('key', 'alt+F4');
    const alive = () => {
      try {
        process.kill(pid, 0);
        return true;
      } catch {
        return false;
      }
    };
    assert.equal(await eventually(async () => alive(), (a) => !a, 10000), false);
  });
});

test('the view is never sent to a local file, as a dropped file would send it', async () => {
  const dir = await mkdtemp(join(tmpdir(), 'orvane-drop-'));
  const file = join(dir, 'dropped.html');
  await writeFile(file, '<p>dropped</p>');
  try {
    await withShell(async (s) => {
      // A drop loads the file from the UI process, as a driver navigation does; refused, the
      // navigation never completes, so the driver is only given a second to wait for it.
      await s.cmd('POST', '/timeouts', { pageLoad: 1000 });
      await s.navigate(pathToFileURL(file).href).catch(() => {});
      assert.equal(await s.url(), 'orvane://app/');
      assert.equal(await s.execute('return !!document.getElementById("root");'), true);
    });
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});
