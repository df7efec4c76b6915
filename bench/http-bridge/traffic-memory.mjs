// Benchmark (run by hand, inside scripts/desktop-session, in a network namespace of its
// own): the memory the shell holds while the bridge carries traffic without pause, against
// the same shell whose page sends the same requests through the web view's own fetch.
//   node bench/http-bridge/traffic-memory.mjs SHELL:bridge SHELL:webview [...]
// Every shell named runs at the same time, each with its page looping over an 8 MiB body,
// a 1 MiB body and ten small JSON GETs; the RSS of each shell process and of its web
// process is sampled every SAMPLE_SECONDS (10) for TRAFFIC_SECONDS (240). Prints the
// median after the first minute (half the run when shorter) and the maximum; raw samples go to
// bench/results/traffic-memory.json.
import { mkdir, writeFile } from 'node:fs/promises';
import { resolve } from 'node:path';
import { startSession } from '../../tests/e2e/lib/webdriver.mjs';
import { startLocalService } from '../../tests/e2e/http/local-service.mjs';
import { pageCall } from '../../tests/e2e/lib/page-bridge.mjs';
import { median, readStart, rssByRoleMiB, startFolder } from '../whole-app/processes.mjs';

const SECONDS = Number(process.env.TRAFFIC_SECONDS ?? 240);
const SAMPLE = Number(process.env.SAMPLE_SECONDS ?? 10);
// Samples before this are the warm-up, left out of the figures.
const SETTLE = Math.min(60, SECONDS / 2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// In the page: the loop, started and left running; window.__rounds counts its rounds.
const loopScript = `
  const [mode] = arguments;
  ${pageCall}
  const base = 'http://localhost:3000';
  const paths = ['/bytes/8388608', '/bytes/1048576', ...Array(10).fill('/api/quote')];
  const one = mode === 'bridge'
    ? async (url) => (await fetchBytes({ method: 'GET', url, headers: [], data: null })).body.length
    : async (url) => new Uint8Array(await (await fetch(url, { cache: 'no-store' })).arrayBuffer()).length;
  window.__rounds = 0;
  (async () => {
    for (;;) {
      for (const path of paths) await one(base + path);
      window.__rounds++;
    }
  })().catch((e) => { window.__failure = String(e); });
`;

const runs = process.argv.slice(2).map((arg) => {
  const at = arg.lastIndexOf(':');
  return { binary: resolve(arg.slice(0, at)), mode: arg.slice(at + 1), label: arg, samples: [] };
});
if (runs.length === 0 || runs.some((r) => r.mode !== 'bridge' && r.mode !== 'webview')) {
  throw new Error('usage: traffic-memory.mjs SHELL:bridge|webview ...');
}

const service = await startLocalService(3000);
try {
  for (const run of runs) {
    run.folder = startFolder();
    run.session = await startSession(run.folder.launcher, ['--automation'], 30000, {
      env: { ORVANE_BENCH_START: run.folder.startNote, ORVANE_BENCH_TARGET: run.binary, XDG_DATA_HOME: run.folder.data },
    });
    run.pid = (await readStart(run.folder.startNote)).pid;
    await run.session.waitFor('return document.readyState === "complete";');
  }
  for (const run of runs) await run.session.execute(loopScript, [run.mode]);
  const started = Date.now();
  while (Date.now() - started < SECONDS * 1000) {
    await sleep(SAMPLE * 1000);
    const t = (Date.now() - started) / 1000;
    for (const run of runs) run.samples.push({ t, ...rssByRoleMiB(run.pid) });
  }
  const results = [];
  for (const run of runs) {
    const state = await run.session.execute('return { rounds: window.__rounds, failure: window.__failure ?? null };');
    if (state.failure) throw new Error(`${run.label}: ${state.failure}`);
    const settled = run.samples.filter((s) => s.t >= SETTLE);
    const figure = (field) => ({
      median: median(settled.map((s) => s[field])),
      max: Math.max(...settled.map((s) => s[field])),
    });
    const row = { label: run.label, rounds: state.rounds, shell: figure('shell'), web: figure('web'), samples: run.samples };
    results.push(row);
    console.log(
      `${run.label}: ${state.rounds} rounds; shell RSS median ${row.shell.median.toFixed(0)} MiB (max ${row.shell.max.toFixed(0)}), ` +
        `web process median ${row.web.median.toFixed(0)} MiB (max ${row.web.max.toFixed(0)})`,
    );
  }
  await mkdir(resolve('bench/results'), { recursive: true });
  await writeFile(resolve('bench/results/traffic-memory.json'), JSON.stringify(results, null, 1));
} finally {
  for (const run of runs) {
    await run.session?.close();
    run.folder?.remove();
  }
  await service.close();
}
