// Start-up of the whole app beside a bare WebKitGTK window, interleaved start by start:
//   shell: process start to DOMContentLoaded, first contentful paint and the dashboard's
//          first full render (all 39 quotes drawn, first animation frame after), with the
//          real service (demo market) answering;
//   bare:  process start to DOMContentLoaded and first contentful paint of the same
//          document, served from a private scheme of its own (bench/bare-window).
// The shell runs with --automation so that its page can be read; start is the moment a
// launcher executes the program. Prints medians of RUNS (5) and the ratios; raw runs go to
// bench/results/whole-app-startup.json. Inside scripts/desktop-session:
//
//   node bench/whole-app/startup.mjs SHELL BARE_WINDOW DIST
import { mkdirSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { startService } from '../../tests/e2e/lib/service.mjs';
import { median, startBareMeasured, startFolder, startShellMeasured } from './processes.mjs';

const [shell, bare, dist] = process.argv.slice(2).map((p) => resolve(p));
const RUNS = Number(process.env.RUNS ?? 5);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const service = await startService();
const runs = [];
try {
  for (let i = 0; i < RUNS; i++) {
    const shellRun = startFolder();
    try {
      const measured = await startShellMeasured(shell, shellRun);
      await measured.session.close();
      const { session, pid, ...times } = measured;
      runs.push({ kind: 'shell', ...times });
    } finally {
      shellRun.remove();
    }
    await sleep(500);
    const bareRun = startFolder();
    try {
      const measured = await startBareMeasured(bare, dist, bareRun);
      await measured.stop();
      runs.push({ kind: 'bare', dclMs: measured.dclMs, paintMs: measured.paintMs });
    } finally {
      bareRun.remove();
    }
    await sleep(500);
  }
} finally {
  await service.stop();
}

const of = (kind, field) => median(runs.filter((r) => r.kind === kind && r[field] !== null).map((r) => r[field]));
const figures = {
  runs: RUNS,
  shell: { dclMs: of('shell', 'dclMs'), paintMs: of('shell', 'paintMs'), fullRenderMs: of('shell', 'fullRenderMs') },
  bare: { dclMs: of('bare', 'dclMs'), paintMs: of('bare', 'paintMs') },
};
const ms = (v) => `${Math.round(v)} ms`;
const ratio = (a, b) => (a / b).toFixed(2);
console.log(`start-up, median of ${RUNS} interleaved starts (process start to ...)`);
console.log(`  shell: DOMContentLoaded ${ms(figures.shell.dclMs)}, first paint ${ms(figures.shell.paintMs)}, all 39 quotes ${ms(figures.shell.fullRenderMs)}`);
console.log(`  bare window: DOMContentLoaded ${ms(figures.bare.dclMs)}, first paint ${ms(figures.bare.paintMs)}`);
console.log(`  ratios shell / bare: DOMContentLoaded ${ratio(figures.shell.dclMs, figures.bare.dclMs)}, ` +
  `first paint ${ratio(figures.shell.paintMs, figures.bare.paintMs)}, ` +
  `39 quotes / bare first paint ${ratio(figures.shell.fullRenderMs, figures.bare.paintMs)}`);
if (runs.some((r) => r.late)) console.log('  note: in some starts the quotes were drawn before the page could be watched');
mkdirSync('bench/results', { recursive: true });
writeFileSync('bench/results/whole-app-startup.json', JSON.stringify({ shell, bare, dist, figures, runs }, null, 2));
