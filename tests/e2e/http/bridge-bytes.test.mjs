// How bridge answers' bytes reach the page: through the shell's web-process extension as
// binary when it is there (the relay marks such replies via "extension"), as base64 text
// when the shell runs without it, and byte for byte either way. The bodies hold every byte
// value ((i * 31) & 255), at sizes around the text limit (64 KiB with the flag byte) and the
// chunk limit (4 MiB).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFile, mkdtemp, readdir, readlink, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { eventually, openShell, shellBinary } from '../lib/shell.mjs';
import { startSession } from '../lib/webdriver.mjs';
import { pageCall } from '../lib/page-bridge.mjs';
import { processesOf } from '../package/processes.mjs';
import { startLocalService } from './local-service.mjs';

const MiB = 1024 * 1024;
const SIZES = [64 * 1024 - 1, 64 * 1024, 4 * MiB - 1, 4 * MiB, 4 * MiB + 1, 9 * MiB + 5];
const TEXT_LIMIT = 64 * 1024; // bytes of a reply (data and flag) that still come as text

// Fetches each size as ui/native/http.ts does; for each: the first byte that differs from
// the pattern (-1: none), the size, and how each reply with bytes came (its via and length).
const fetchSizesScript = `
  const [sizes, done] = arguments;
  ${pageCall}
  (async () => {
    const out = [];
    for (const n of sizes) {
      const ways = [];
      const onReply = (event) => {
        if (typeof event.detail !== 'string') ways.push([event.detail.via, event.detail.bytes.byteLength]);
      };
      window.addEventListener('orvane-bridge-reply', onReply);
      try {
        const { body } = await fetchBytes({ url: 'http://localhost:3000/bytes/' + n });
        let differs = -1;
        for (let i = 0; i < body.length; i++) if (body[i] !== ((i * 31) & 255)) { differs = i; break; }
        out.push({ n, size: body.length, differs, ways });
      } finally {
        window.removeEventListener('orvane-bridge-reply', onReply);
      }
    }
    return out;
  })().then((value) => done({ ok: true, value }), (e) => done({ ok: false, error: String(e && e.message) }));
`;

// Opens a body whose server stalls after 5 MiB, reads all that came (the send's first
// chunk and reads), then cancels the body while the next read waits: that read must reject.
const STALLED = 5 * MiB;
const cancelScript = `
  const [n, done] = arguments;
  ${pageCall}
  (async () => {
    const rid = await call('http.fetch', { method: 'GET', url: 'http://localhost:3000/stalled/' + n, headers: [], data: null });
    const head = await call('http.fetch_send', { rid });
    let got = head.body.length - 1;
    while (got < n) got += (await call('http.fetch_read_body', { rid: head.rid })).length - 1;
    const waiting = call('http.fetch_read_body', { rid: head.rid }).then(() => 'answered', (e) => e.message);
    await call('http.fetch_cancel_body', { rid: head.rid });
    return { got, waiting: await waiting };
  })().then((value) => done({ ok: true, value }), (e) => done({ ok: false, error: String(e && e.message) }));
`;

async function checkSizes(session, expectedWay) {
  const r = await session.executeAsync(fetchSizesScript, [SIZES]);
  assert.equal(r.ok, true, r.error);
  for (const { n, size, differs, ways } of r.value) {
    assert.equal(size, n, `size of a ${n}-byte body`);
    assert.equal(differs, -1, `first differing byte of a ${n}-byte body`);
    for (const [via, length] of ways) {
      assert.equal(via, length > TEXT_LIMIT ? expectedWay : 'text', `a reply of ${length} bytes in a ${n}-byte body`);
    }
  }
  // The large sizes did go the expected way (not only small replies).
  assert.ok(r.value.some(({ ways }) => ways.some(([via]) => via === expectedWay)));
}

// Descriptors of the chunks' memfds still open in the test's shells and web processes.
async function openChunkFiles() {
  const processes = [...(await processesOf('/orvane')), ...(await processesOf('/WebKitWebProcess'))];
  let open = 0;
  for (const { pid } of processes) {
    const fds = await readdir(`/proc/${pid}/fd`).catch(() => []);
    for (const fd of fds) {
      const target = await readlink(`/proc/${pid}/fd/${fd}`).catch(() => '');
      if (target.includes('memfd:orvane-chunk')) open++;
    }
  }
  return { open, processes: processes.length };
}

let service;
before(async () => {
  service = await startLocalService(3000);
});
after(async () => {
  await service?.close();
});

describe('with the web-process extension', () => {
  let s;
  before(async () => {
    s = await openShell();
  });
  after(async () => {
    await s?.close();
  });

  test('large bytes come as binary through the extension, byte for byte', async () => {
    await checkSizes(s, 'extension');
    // The relay's receiving function lives in its own world: page scripts do not see it.
    assert.equal(await s.execute('return typeof window.orvaneBridgeChunk;'), 'undefined');
  });

  test('a cancelled body leaves no chunk file open in the shell or the web process', async () => {
    const r = await s.executeAsync(cancelScript, [STALLED]);
    assert.equal(r.ok, true, r.error);
    assert.equal(r.value.got, STALLED);
    assert.equal(r.value.waiting, 'Response body cancelled');
    const files = await eventually(openChunkFiles, (f) => f.open === 0);
    assert.ok(files.processes >= 2, `found ${files.processes} processes`);
    assert.equal(files.open, 0);
    // The bridge still carries bytes afterwards.
    await checkSizes(s, 'extension');
  });
});

describe('without the web-process extension', () => {
  let folder;
  let s;
  before(async () => {
    // The shell alone with its HTTP module, in a folder with no extension beside it.
    folder = await mkdtemp(join(tmpdir(), 'orvane-no-extension-'));
    await copyFile(shellBinary, join(folder, 'orvane'));
    await copyFile(join(dirname(shellBinary), 'orvane-http.so'), join(folder, 'orvane-http.so'));
    s = await startSession(join(folder, 'orvane'), ['--automation']);
    await s.waitFor('return document.readyState === "complete" && location.href;');
  });
  after(async () => {
    await s?.close();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  test('large bytes come as base64 text, byte for byte', async () => {
    await checkSizes(s, 'text');
  });
});
