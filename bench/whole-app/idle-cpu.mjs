// CPU of the whole app at rest on the dashboard, beside a bare WebKitGTK window holding a
// frozen copy of the same document (every animation off). Each side's figure is the CPU
// time of its whole process tree over IDLE_SECONDS (45), refreshes included, as a percent
// of one core; IDLE_PAIRS (3) interleaved pairs, median with min and max.
//
//   node bench/whole-app/idle-cpu.mjs SHELL BARE_WINDOW DIST
//
// Inside scripts/desktop-session. The shell's window is given the focus first, so that the
// figure is the one a person looking at it pays for. Raw figures: bench/results/idle-cpu.json.
import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startService } from '../../tests/e2e/lib/service.mjs';
import { median, processTree, startBareMeasured, startFolder, startShellMeasured } from './processes.mjs';

const [shell, bare, dist] = process.argv.slice(2).map((p) => resolve(p));
const seconds = Number(process.env.IDLE_SECONDS ?? 45);
const pairs = Number(process.env.IDLE_PAIRS ?? 3);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

/** CPU seconds used so far by pid and everything under it (children that ended included). */
function treeCpuSeconds(pid) {
  let ticks = 0;
  for (const p of processTree(pid)) {
    try {
      // Fields after the command name: utime stime cutime cstime are 14..17 (1-based).
      const stat = readFileSync(`/proc/${p}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]) + Number(fields[13]) + Number(fields[14]);
    } catch {
      // exited meanwhile
    }
  }
  return ticks / ticksPerSecond;
}

async function percentOfCore(pid) {
  const before = treeCpuSeconds(pid);
  await sleep(seconds * 1000);
  return ((treeCpuSeconds(pid) - before) / seconds) * 100;
}

/** A copy of the interface build with every animation and transition stopped. */
function frozenCopy() {
  const folder = mkdtempSync(join(tmpdir(), 'orvane-frozen-'));
  cpSync(dist, folder, { recursive: true });
  const assets = join(folder, 'assets');
  for (const name of readdirSync(assets).filter((n) => n.endsWith('.css'))) {
    const file = join(assets, name);
    writeFileSync(file, readFileSync(file, 'utf8') + '\n*,*::before,*::after{animation:none!important;transition:none!important}\n');
  }
  return folder;
}

function focusWindowOf(pid) {
  try {
    execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--pid', String(pid), 'windowactivate', '--sync'], {
      timeout: 5000,
      stdio: 'ignore',
    });
  } catch {
    // Without a window manager answering, the figure is taken as the window is.
  }
}

const frozen = frozenCopy();
const service = await startService();
const rows = [];
try {
  for (let i = 0; i < pairs; i++) {
    const shellRun = startFolder();
    const bareRun = startFolder();
    let app;
    let window;
    try {
      app = await startShellMeasured(shell, shellRun);
      focusWindowOf(app.pid);
      await sleep(3000);
      const focused = await app.session.execute('return document.hasFocus()');
      const app_ = await percentOfCore(app.pid);
      await app.session.close();
      app = undefined;
      window = await startBareMeasured(bare, frozen, bareRun);
      await sleep(3000);
      const bare_ = await percentOfCore(window.pid);
      rows.push({ app: app_, bare: bare_, focused });
      console.log(`pair ${i + 1}: app ${app_.toFixed(1)} %, bare (frozen) ${bare_.toFixed(1)} %, app focused: ${focused}`);
    } finally {
      await app?.session.close();
      await window?.stop();
      shellRun.remove();
      bareRun.remove();
    }
  }
} finally {
  await service.stop();
  rmSync(frozen, { recursive: true, force: true });
}

const summary = (values) =>
  `${median(values).toFixed(1)} % (min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)})`;
console.log(`idle CPU over ${seconds} s, percent of one core, median of ${pairs}:`);
console.log(`  whole app on the dashboard: ${summary(rows.map((r) => r.app))}`);
console.log(`  bare window, frozen copy:   ${summary(rows.map((r) => r.bare))}`);
console.log(`  difference:                 ${summary(rows.map((r) => r.app - r.bare))}`);
mkdirSync('bench/results', { recursive: true });
writeFileSync('bench/results/idle-cpu.json', JSON.stringify({ shell, bare, seconds, rows }, null, 2));
