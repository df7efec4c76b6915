// The dashboard's 39-quote batch through the shell's HTTP client (the bridge, as
// ui/native/http.ts drives it) against the same request through the web view's own
// fetch, in the real window with the dashboard shown and refreshing, from the real
// service (demo market). Both go through one loopback pass-through on the service port
// that adds the CORS header the web view's fetch needs; the service sits behind it.
//
//   node bench/whole-app/quote-batch.mjs SHELL
//
// ROUNDS (40) timings of 5 requests each, interleaved; prints the medians and their
// ratio. Inside scripts/desktop-session. Raw times go to bench/results/whole-app-batch.json.
import { mkdirSync, writeFileSync } from 'node:fs';
import { request as httpRequest, createServer } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { resolve } from 'node:path';
import { QUOTE_LABELS, allQuotesShown } from '../../tests/e2e/lib/dashboard.mjs';
import { serviceOrigin, servicePort, startService } from '../../tests/e2e/lib/service.mjs';
import { pageCall } from '../../tests/e2e/lib/page-bridge.mjs';
import { App } from '../../tests/e2e/lib/app.mjs';
import { startSession } from '../../tests/e2e/lib/webdriver.mjs';
import { median } from './processes.mjs';

const shell = resolve(process.argv[2] ?? 'build/shell/orvane');
const ROUNDS = Number(process.env.ROUNDS ?? 40);
// The dashboard's symbols, in the order it sends them.
const SYMBOLS = [
  '^GSPC', '^IXIC', '^DJI', '^RUT', '^VIX', '^FTSE', '^N225', '^HSI',
  'CL=F', 'BZ=F', 'NG=F', 'GC=F', 'SI=F', 'HG=F',
  'DX-Y.NYB', 'EURUSD=X', 'USDJPY=X', 'GBPUSD=X', 'USDCAD=X', 'AUDUSD=X',
  '^IRX', '^FVX', '^TNX', '^TYX',
  'BTC-USD', 'ETH-USD', 'SOL-USD', 'DOGE-USD',
  'XLK', 'XLF', 'XLV', 'XLE', 'XLI', 'XLY', 'XLP', 'XLU', 'XLB', 'XLRE', 'XLC',
];
const path = `/api/quote/batch?symbols=${SYMBOLS.map(encodeURIComponent).join(',')}`;

const freePort = () => new Promise((r) => {
  const s = createNetServer();
  s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => r(port)); });
});

const measureScript = `
  const [url, rounds, done] = arguments;
  ${pageCall}
  const text = new TextDecoder();
  async function viaShell() {
    const { body } = await fetchBytes({ method: 'GET', url, headers: [], data: null });
    return JSON.parse(text.decode(body)).quotes.length;
  }
  async function viaWebView() {
    const r = await fetch(url, { cache: 'no-store' });
    return (await r.json()).quotes.length;
  }
  (async () => {
    const times = { shell: [], webview: [] };
    for (let i = 0; i < 5; i++) { await viaShell(); await viaWebView(); }
    const counts = [await viaShell(), await viaWebView()];
    for (let i = 0; i < rounds; i++) {
      let t = performance.now();
      for (let k = 0; k < 5; k++) await viaShell();
      times.shell.push((performance.now() - t) / 5);
      t = performance.now();
      for (let k = 0; k < 5; k++) await viaWebView();
      times.webview.push((performance.now() - t) / 5);
    }
    return { ok: true, times, counts };
  })().then(done, (e) => done({ ok: false, error: String(e) }));
`;

const innerPort = await freePort();
const service = await startService({ port: innerPort });
const proxy = createServer((req, res) => {
  const upstream = httpRequest({ host: '127.0.0.1', port: innerPort, path: req.url, method: req.method, headers: req.headers }, (answer) => {
    res.writeHead(answer.statusCode, { ...answer.headers, 'access-control-allow-origin': '*' });
    answer.pipe(res);
  });
  upstream.on('error', () => res.destroy());
  req.pipe(upstream);
});
await new Promise((r) => proxy.listen(servicePort, '127.0.0.1', r));
let app;
try {
  app = new App(await startSession(shell, ['--automation']));
  await app.session.waitFor('return document.querySelector("nav") !== null;');
  await allQuotesShown(app, 15000);
  await app.session.cmd('POST', '/timeouts', { script: 300000 });
  const r = await app.session.executeAsync(measureScript, [serviceOrigin + path, ROUNDS]);
  if (!r.ok) throw new Error(r.error);
  if (r.counts.some((n) => n !== QUOTE_LABELS.length)) throw new Error(`the batch answered ${r.counts} quotes`);
  const shellMs = median(r.times.shell);
  const webviewMs = median(r.times.webview);
  console.log(`39-quote batch (dashboard shown): shell client ${shellMs.toFixed(2)} ms, web view fetch ${webviewMs.toFixed(2)} ms, ` +
    `median of ${ROUNDS} × 5; ratio shell / web view ${(shellMs / webviewMs).toFixed(2)}`);
  mkdirSync('bench/results', { recursive: true });
  writeFileSync('bench/results/whole-app-batch.json', JSON.stringify({ shell, path, shellMs, webviewMs, raw: r.times }, null, 1));
} finally {
  await app?.close();
  await new Promise((r) => proxy.close(r));
  await service.stop();
}
