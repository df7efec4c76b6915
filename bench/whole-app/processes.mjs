// What the whole-app benchmarks share: starting the shell (through WebDriver, to read its
// page) and the bare window, each behind a small launcher that notes the moment just
// before the program is executed, and the memory of a process with everything under it.
import { spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startSession } from '../../tests/e2e/lib/webdriver.mjs';
import { QUOTE_LABELS, quoteStateScript } from '../../tests/e2e/lib/dashboard.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** Growth in MiB per hour: the least-squares slope of samples[field] over samples[].t (s). */
export function perHour(samples, field) {
  const n = samples.length;
  if (n < 2) return 0;
  const mt = samples.reduce((s, x) => s + x.t, 0) / n;
  const mv = samples.reduce((s, x) => s + x[field], 0) / n;
  const cov = samples.reduce((s, x) => s + (x.t - mt) * (x[field] - mv), 0);
  const varT = samples.reduce((s, x) => s + (x.t - mt) ** 2, 0);
  return (cov / varT) * 3600;
}

// The launcher writes "<seconds since 1970> <pid>" and becomes the program (same pid).
const LAUNCHER = `#!/bin/bash
printf '%s %s\\n' "$EPOCHREALTIME" "$$" >"$ORVANE_BENCH_START"
exec "$ORVANE_BENCH_TARGET" "$@"
`;

/** A folder for one start: launcher, start note, trace and a fresh XDG_DATA_HOME. */
export function startFolder() {
  const folder = mkdtempSync(join(tmpdir(), 'orvane-bench-'));
  const launcher = join(folder, 'launch');
  writeFileSync(launcher, LAUNCHER);
  chmodSync(launcher, 0o755);
  const data = join(folder, 'data');
  return {
    folder,
    launcher,
    startNote: join(folder, 'start'),
    trace: join(folder, 'trace'),
    data,
    remove: () => rmSync(folder, { recursive: true, force: true }),
  };
}

/** The start note: { at: ms since 1970, pid }, once the launcher wrote it. */
export async function readStart(file, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (existsSync(file)) {
      const [seconds, pid] = readFileSync(file, 'utf8').trim().split(' ');
      if (pid) return { at: Number(seconds) * 1000, pid: Number(pid) };
    }
    await sleep(5);
  }
  throw new Error('the launcher wrote no start note');
}

/** pid and every process under it. */
export function processTree(pid) {
  const all = [pid];
  for (let i = 0; i < all.length; i++) {
    try {
      for (const task of readdirSync(`/proc/${all[i]}/task`)) {
        const text = readFileSync(`/proc/${all[i]}/task/${task}/children`, 'utf8').trim();
        if (text) all.push(...text.split(' ').map(Number));
      }
    } catch {
      // exited meanwhile
    }
  }
  return all;
}

/** Resident and proportional set size in MiB of pid alone and of its whole tree. */
export function memoryMiB(pid) {
  const one = (p) => {
    try {
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, 'utf8');
      const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0) / 1024;
      return { rss: field('Rss'), pss: field('Pss') };
    } catch {
      return { rss: 0, pss: 0 };
    }
  };
  const tree = processTree(pid).map(one);
  const own = one(pid);
  return {
    rss: tree.reduce((s, m) => s + m.rss, 0),
    pss: tree.reduce((s, m) => s + m.pss, 0),
    ownRss: own.rss,
    ownPss: own.pss,
    processes: tree.length,
  };
}

/** RSS in MiB of the shell, its web process and its network process. */
export function rssByRoleMiB(pid) {
  const out = { shell: NaN, web: NaN, network: NaN };
  for (const p of processTree(pid)) {
    try {
      const comm = readFileSync(`/proc/${p}/comm`, 'utf8');
      const name = p === pid ? 'shell' : comm.startsWith('WebKitWebProces') ? 'web' : comm.startsWith('WebKitNetworkPr') ? 'network' : null;
      if (!name) continue;
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, 'utf8');
      out[name] = Number(/^Rss:\s+(\d+)/m.exec(rollup)[1]) / 1024;
    } catch {
      // gone
    }
  }
  return out;
}

// In the page: resolves with the time (ms since 1970) of the first animation frame after
// all 39 quotes are drawn; "late" when they were already there.
const fullRenderScript = `
  const [labels, done] = arguments;
  const shown = () => { const c = (() => { ${quoteStateScript} })(); return c.shown === labels.length; };
  const finish = (late) => requestAnimationFrame(() => done({ at: performance.timeOrigin + performance.now(), late }));
  if (!location.href.startsWith('orvane://')) { done({ retry: true }); return; }
  if (document.body && shown()) { finish(true); return; }
  const observer = new MutationObserver(() => { if (shown()) { observer.disconnect(); finish(false); } });
  observer.observe(document, { subtree: true, childList: true, characterData: true });
`;

const pageTimesScript = `
  const nav = performance.getEntriesByType('navigation')[0];
  const paint = performance.getEntriesByType('paint').find((p) => p.name === 'first-contentful-paint');
  return { dcl: performance.timeOrigin + nav.domContentLoadedEventStart, paint: paint ? performance.timeOrigin + paint.startTime : null };
`;

/**
 * Starts the shell through WebDriver behind the launcher and waits for the dashboard's
 * 39 quotes. Resolves with the session, the shell's pid and its times in ms after start.
 */
export async function startShellMeasured(binary, run, env = {}) {
  const session = await startSession(run.launcher, ['--automation'], 30000, {
    env: { ...env, ORVANE_BENCH_START: run.startNote, ORVANE_BENCH_TARGET: binary, XDG_DATA_HOME: run.data },
  });
  try {
    let full;
    for (;;) {
      try {
        full = await session.executeAsync(fullRenderScript, [QUOTE_LABELS]);
        if (!full.retry) break;
      } catch {
        // The document was replaced while the script ran: ask again.
      }
      await sleep(20);
    }
    const start = await readStart(run.startNote);
    const page = await session.execute(pageTimesScript);
    return {
      session,
      pid: start.pid,
      fullRenderMs: full.at - start.at,
      late: full.late,
      dclMs: page.dcl - start.at,
      paintMs: page.paint === null ? null : page.paint - start.at,
    };
  } catch (error) {
    await session.close();
    throw error;
  }
}

/** Starts the bare window behind the launcher; resolves once it reported its times. */
export async function startBareMeasured(binary, dist, run) {
  const child = spawn(run.launcher, [dist, run.trace], {
    env: { ...process.env, ORVANE_BENCH_START: run.startNote, ORVANE_BENCH_TARGET: binary, XDG_DATA_HOME: run.data },
    stdio: 'ignore',
  });
  const exited = new Promise((r) => child.once('exit', r));
  const stop = async () => {
    for (const pid of processTree(child.pid).reverse()) {
      try {
        process.kill(pid, 'SIGTERM');
      } catch {
        // gone
      }
    }
    await Promise.race([exited, sleep(3000)]);
  };
  try {
    const deadline = Date.now() + 20000;
    let text = '';
    while (!/first-paint/.test(text)) {
      if (Date.now() > deadline) throw new Error('the bare window reported no times');
      if (child.exitCode !== null) throw new Error(`the bare window exited with ${child.exitCode}`);
      if (existsSync(run.trace)) text = readFileSync(run.trace, 'utf8');
      await sleep(10);
    }
    const start = await readStart(run.startNote);
    const dcl = Number(/dom-content-loaded ([\d.]+)/.exec(text)[1]);
    const paint = /first-paint ([\d.]+)/.exec(text);
    return { pid: child.pid, stop, dclMs: dcl - start.at, paintMs: paint ? Number(paint[1]) - start.at : null };
  } catch (error) {
    await stop();
    throw error;
  }
}
