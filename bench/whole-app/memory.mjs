// Memory of the shell with its WebKit processes on the dashboard, beside a bare WebKitGTK
// window holding the same document, both open for the same time and sampled together:
// resident (RSS) and proportional (PSS) set size of each process tree, and of the shell's
// own process. The real service (demo market) answers the shell.
//
//   node bench/whole-app/memory.mjs SHELL BARE_WINDOW DIST
//
// MEMORY_SECONDS (600) is how long both stay open; samples every SAMPLE_SECONDS (60).
// --soak: one hour (SOAK_MINUTES, 60) sampled every minute, the shell alternating between
// the dashboard and the watchlist each minute with one alert armed and the alert engine on
// its shortest interval; reports growth per hour (least-squares slope). Not part of make test.
// Inside scripts/desktop-session. Raw samples go to bench/results/whole-app-memory.json.
import { mkdirSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { startService } from '../../tests/e2e/lib/service.mjs';
import { appUrl } from '../../tests/e2e/lib/shell.mjs';
import { memoryMiB, perHour, rssByRoleMiB, startBareMeasured, startFolder, startShellMeasured } from './processes.mjs';

const args = process.argv.slice(2);
const soak = args.includes('--soak');
const [shell, bare, dist] = args.filter((a) => a !== '--soak').map((p) => resolve(p));
const seconds = soak ? Number(process.env.SOAK_MINUTES ?? 60) * 60 : Number(process.env.MEMORY_SECONDS ?? 600);
const sampleSeconds = soak ? 60 : Number(process.env.SAMPLE_SECONDS ?? 60);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const service = await startService();
const shellRun = startFolder();
const bareRun = startFolder();
let app;
let window;
const samples = [];
try {
  app = await startShellMeasured(shell, shellRun);
  window = await startBareMeasured(bare, dist, bareRun);
  if (soak) {
    // One alert that never holds, so the engine asks for prices at every interval.
    await app.session.execute(`
      localStorage.setItem('orvane-app-desktop:settings', JSON.stringify({ refreshSeconds: 15 }));
      localStorage.setItem('orvane-app-desktop:alerts', JSON.stringify([{ id: crypto.randomUUID(), symbol: 'AAPL', direction: 'above', price: 1e9, createdAt: Date.now() }]));
    `);
    await app.session.navigate(appUrl);
  }
  const started = Date.now();
  let onDashboard = true;
  for (;;) {
    const t = (Date.now() - started) / 1000;
    const s = memoryMiB(app.pid);
    const b = memoryMiB(window.pid);
    samples.push({ t, rss: s.rss, pss: s.pss, ownRss: s.ownRss, ownPss: s.ownPss, webRss: rssByRoleMiB(app.pid).web, processes: s.processes, bareRss: b.rss, barePss: b.pss });
    if (t >= seconds) break;
    await sleep(Math.min(sampleSeconds, seconds - t) * 1000);
    if (soak) {
      // Each screen refreshes while it is shown: alternate them minute by minute.
      onDashboard = !onDashboard;
      const label = onDashboard ? 'Markets' : 'Watchlist';
      await app.session.execute(
        `[...document.querySelectorAll('nav button')].find((b) => b.firstElementChild?.textContent.trim() === arguments[0])?.click();`,
        [label],
      );
    }
  }
} finally {
  await app?.session.close();
  await window?.stop();
  await service.stop();
  shellRun.remove();
  bareRun.remove();
}

const last = samples.at(-1);
const mib = (v) => `${Math.round(v)} MiB`;
console.log(`memory after ${Math.round(last.t)} s ${soak ? '(soak: dashboard and watchlist alternating, alert engine at 15 s)' : 'on the dashboard'}`);
console.log(`  shell + WebKit processes (${last.processes}): ${mib(last.rss)} RSS, ${mib(last.pss)} PSS; shell process alone ${mib(last.ownRss)} RSS, ${mib(last.ownPss)} PSS`);
console.log(`  bare window + WebKit processes: ${mib(last.bareRss)} RSS, ${mib(last.barePss)} PSS`);
console.log(`  ratio shell / bare: RSS ${(last.rss / last.bareRss).toFixed(2)}, PSS ${(last.pss / last.barePss).toFixed(2)}`);
if (soak) {
  console.log(`  growth per hour: shell tree ${perHour(samples, 'rss').toFixed(1)} MiB RSS, ${perHour(samples, 'pss').toFixed(1)} MiB PSS; ` +
    `shell process ${perHour(samples, 'ownRss').toFixed(1)} MiB RSS; web process ${perHour(samples, 'webRss').toFixed(1)} MiB RSS; bare ${perHour(samples, 'bareRss').toFixed(1)} MiB RSS`);
}
mkdirSync('bench/results', { recursive: true });
writeFileSync('bench/results/whole-app-memory.json', JSON.stringify({ shell, bare, soak, seconds, samples }, null, 2));
