// CSV exports through the shell: the file lands in the session's download folder
// (~/Downloads while the session has no user-dirs file, else the folder it names), a
// second export of the day takes " (2)", other names are refused, and the file manager
// shows only what was exported.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { openShell, bridgeCallScript, eventually } from '../lib/shell.mjs';
import { startFileManager } from '../lib/file-manager.mjs';

let s;
let fileManager;
const call = (op, args = {}) => s.executeAsync(bridgeCallScript, [op, args]);
const downloads = join(process.env.HOME, 'Downloads');
const name = 'orvane-holdings-2026-12-21.csv';
const text = 'Symbol,Shares,Cost\nNVDA,3,"1,204.50"\nSAP,1,é€\n';

before(async () => {
  s = await openShell();
});
after(async () => {
  await s?.close();
  await fileManager?.close();
  await rm(join(downloads, name), { force: true });
  await rm(join(downloads, 'orvane-holdings-2026-12-21 (2).csv'), { force: true });
});

test('an export is written into the download folder, the second of the day as " (2)"', async () => {
  const first = await call('export.save_csv', { name, text });
  assert.equal(first.ok, true, first.error);
  assert.deepEqual(first.value, { path: join(downloads, name), shownPath: `~/Downloads/${name}` });
  assert.equal(await readFile(first.value.path, 'utf8'), text);

  const second = await call('export.save_csv', { name, text: 'second\n' });
  assert.equal(second.ok, true, second.error);
  assert.deepEqual(second.value, {
    path: join(downloads, 'orvane-holdings-2026-12-21 (2).csv'),
    shownPath: '~/Downloads/orvane-holdings-2026-12-21 (2).csv',
  });
  assert.equal(await readFile(second.value.path, 'utf8'), 'second\n');
  assert.equal(await readFile(first.value.path, 'utf8'), text);
});

test('a name of any other form is refused with a text', async () => {
  for (const other of ['../orvane-holdings-2026-12-21.csv', 'orvane-holdings-2026-12-21.sh', 'report.csv']) {
    const refused = await call('export.save_csv', { name: other, text });
    assert.equal(refused.ok, false);
    assert.match(refused.error, /the name must be orvane-holdings-YYYY-MM-DD\.csv/);
  }
});

test('the file manager shows an exported file, and nothing else', async () => {
  fileManager = await startFileManager();
  const exported = join(downloads, name);
  const shown = await call('opener.reveal_item_in_dir', { path: exported });
  assert.equal(shown.ok, true, shown.error);
  const lines = await eventually(fileManager.shown, (l) => l.length > 0);
  assert.equal(lines.length, 1);
  const [method, uri] = lines[0].split(' ');
  assert.equal(method, 'ShowItems');
  assert.equal(fileURLToPath(uri), exported);

  for (const path of ['/etc/passwd', downloads, join(downloads, 'orvane-holdings-2026-12-21 (3).csv')]) {
    const refused = await call('opener.reveal_item_in_dir', { path });
    assert.equal(refused.ok, false);
    assert.match(refused.error, /no file exported in this run/);
  }
  assert.equal((await fileManager.shown()).length, 1);
});

test('the download folder the user-dirs file names is used from the next export on', async () => {
  const userDirs = join(process.env.XDG_CONFIG_HOME, 'user-dirs.dirs');
  const folder = join(process.env.HOME, 'Téléchargements');
  await writeFile(userDirs, '# written by the test\nXDG_DOWNLOAD_DIR="$HOME/Téléchargements"\n');
  try {
    const saved = await call('export.save_csv', { name: 'orvane-watchlist-2026-12-21.csv', text: 'Symbol\n' });
    assert.equal(saved.ok, true, saved.error);
    assert.deepEqual(saved.value, {
      path: join(folder, 'orvane-watchlist-2026-12-21.csv'),
      shownPath: '~/Téléchargements/orvane-watchlist-2026-12-21.csv',
    });
    assert.equal(await readFile(saved.value.path, 'utf8'), 'Symbol\n');
  } finally {
    await rm(userDirs, { force: true });
    await rm(folder, { recursive: true, force: true });
  }
});
