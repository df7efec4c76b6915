// Benchmark (run by hand, inside scripts/desktop-session): the shell's native HTTP
// client through the real bridge in the real window, side by side with the web view's
// own fetch of the same URL in the same run.
//   scripts/desktop-session node bench/http-bridge/http-bridge.mjs build/shell/orvane
// Prints the median latency of a small JSON GET and the throughput of 1 MiB and 8 MiB
// bodies; the raw figures go to bench/results/http-bridge.json.
import { mkdir, writeFile } from 'node:fs/promises';
import { resolve } from 'node:path';
import { startSession } from '../../tests/e2e/lib/webdriver.mjs';
import { startLocalService } from '../../tests/e2e/http/local-service.mjs';
import { pageCall } from '../../tests/e2e/lib/page-bridge.mjs';

const binary = resolve(process.argv[2] ?? 'build/shell/orvane');
const ROUNDS = { json: 50, mib1: 20, mib8: 10 };

// In the page: the same steps as ui/native/http.ts (open; send, which answers the first
// chunk and a small body whole; read the rest, asking for each next chunk before keeping
// the current one; chunks arrive as bytes), and the web view's fetch, each timed per
// request.
const measureScript = `
  const [path, rounds, done] = arguments;
  const url = 'http://localhost:3000' + path;
  ${pageCall}
  async function viaShell() {
    return (await fetchBytes({ method: 'GET', url, headers: [], data: null })).body.length;
  }
  async function viaWebView() {
    const r = await fetch(url, { cache: 'no-store' });
    return new Uint8Array(await r.arrayBuffer()).length;
  }
  (async () => {
    const times = { shell: [], webview: [] };
    const warm = Math.min(10, rounds);
    for (let i = 0; i < warm; i++) { await viaShell(); await viaWebView(); }
    // Interleaved so both see the same machine state.
    // The page's clock is coarse (whole milliseconds), so small requests are also timed
    // in batches of ten.
    const batch = path.startsWith('/bytes/') ? 1 : 10;
    for (let i = 0; i < rounds; i++) {
      let t = performance.now();
      for (let k = 0; k < batch; k++) await viaShell();
      times.shell.push((performance.now() - t) / batch);
      t = performance.now();
      for (let k = 0; k < batch; k++) await viaWebView();
      times.webview.push((performance.now() - t) / batch);
    }
    return { ok: true, times };
  })().then(done, (e) => done({ ok: false, error: e.message }));
`;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const service = await startLocalService(3000);
const session = await startSession(binary, ['--automation']);
try {
  await session.waitFor('return document.readyState === "complete";');
  await session.cmd('POST', '/timeouts', { script: 300000 });
  const results = {};
  for (const [name, path, bytes] of [
    ['json', '/api/quote', 0],
    ['mib1', '/bytes/1048576', 1 << 20],
    ['mib8', '/bytes/8388608', 8 << 20],
  ]) {
    const r = await session.executeAsync(measureScript, [path, ROUNDS[name]]);
    if (!r.ok) throw new Error(`${name}: ${r.error}`);
    const shell = median(r.times.shell);
    const webview = median(r.times.webview);
    results[name] = { shellMs: shell, webviewMs: webview, rounds: ROUNDS[name], raw: r.times };
    if (bytes) {
      const mibps = (ms) => (bytes / (1 << 20)) / (ms / 1000);
      console.log(
        `${name === 'mib1' ? '1 MiB' : '8 MiB'} body: shell ${mibps(shell).toFixed(0)} MiB/s (${shell.toFixed(1)} ms), ` +
          `web view ${mibps(webview).toFixed(0)} MiB/s (${webview.toFixed(1)} ms); ratio ${(webview / shell).toFixed(2)} (aim ≥ 0.8)`,
      );
    } else {
      console.log(
        `small JSON GET: shell ${shell.toFixed(2)} ms, web view ${webview.toFixed(2)} ms median of ${ROUNDS.json} batches of 10; ` +
          `ratio ${(shell / webview).toFixed(2)} (aim ≤ 1.10)`,
      );
    }
  }
  await mkdir(resolve('bench/results'), { recursive: true });
  await writeFile(resolve('bench/results/http-bridge.json'), JSON.stringify(results, null, 1));
} finally {
  await session.close();
  await service.close();
}
