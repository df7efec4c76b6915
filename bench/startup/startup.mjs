// Start-up time and memory of the shell, over RUNS plain starts (no automation):
//   start-up: from spawning the shell to the interface document's DOMContentLoaded, which
//             the shell reports from the page's Navigation Timing when
//             ORVANE_STARTUP_TRACE names a file;
//   memory:   resident set (and proportional set) of the shell and every process under
//             it (the WebKit web and network processes), 2 s after DOMContentLoaded.
// Prints medians and writes every run to bench/results/startup.json. Run it inside
// scripts/desktop-session (it needs a display):
//
//   node bench/startup/startup.mjs [path/to/orvane]
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { median, processTree } from '../whole-app/processes.mjs';

const binary = resolve(process.argv[2] ?? process.env.ORVANE_SHELL_BINARY ?? 'build/shell/orvane');
const RUNS = Number(process.env.RUNS ?? 5);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));


function memoryKiB(pid) {
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0);
  return { rss: field('Rss'), pss: field('Pss') };
}

async function waitForTrace(file, child, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`the shell exited with ${child.exitCode}`);
    if (existsSync(file)) {
      const match = /dom-content-loaded ([\d.]+)/.exec(readFileSync(file, 'utf8'));
      if (match) return Number(match[1]);
    }
    await sleep(10);
  }
  throw new Error('no DOMContentLoaded reported');
}

async function stop(child, pids) {
  for (const pid of pids) {
    try {
      process.kill(pid, 'SIGTERM');
    } catch {
      // gone
    }
  }
  await Promise.race([new Promise((r) => child.once('exit', r)), sleep(3000)]);
  for (const pid of pids) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // gone
    }
  }
}

async function measure(extraEnv) {
  const work = mkdtempSync(join(tmpdir(), 'orvane-bench-'));
  const runs = [];
  try {
    for (let i = 0; i < RUNS; i++) {
      const trace = join(work, `trace-${i}`);
      const spawnedAt = performance.timeOrigin + performance.now();
      const child = spawn(binary, [], {
        env: { ...process.env, ...extraEnv, XDG_DATA_HOME: join(work, 'data'), ORVANE_STARTUP_TRACE: trace },
        stdio: 'ignore',
      });
      let pids = [child.pid];
      try {
        const loadedAt = await waitForTrace(trace, child);
        await sleep(2000);
        pids = processTree(child.pid);
        const memory = pids.map((pid) => memoryKiB(pid));
        runs.push({
          startupMs: Math.round(loadedAt - spawnedAt),
          rssMiB: memory.reduce((sum, m) => sum + m.rss, 0) / 1024,
          pssMiB: memory.reduce((sum, m) => sum + m.pss, 0) / 1024,
          processes: pids.length,
        });
      } finally {
        await stop(child, pids);
      }
      await sleep(300);
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
  return {
    startupMsMedian: median(runs.map((r) => r.startupMs)),
    rssMiBMedian: Math.round(median(runs.map((r) => r.rssMiB))),
    pssMiBMedian: Math.round(median(runs.map((r) => r.pssMiB))),
    runs,
  };
}

const variants = {
  default: {},
  'WEBKIT_DISABLE_DMABUF_RENDERER=1': { WEBKIT_DISABLE_DMABUF_RENDERER: '1' },
};
const results = {};
for (const [name, env] of Object.entries(variants)) {
  const r = await measure(env);
  results[name] = r;
  console.log(`[${name}] start-up to DOMContentLoaded: ${r.startupMsMedian} ms median of ${RUNS} ` +
    `(${r.runs.map((x) => x.startupMs).join(', ')}); shell + WebKit processes: ` +
    `${r.rssMiBMedian} MiB RSS, ${r.pssMiBMedian} MiB PSS`);
}
mkdirSync('bench/results', { recursive: true });
writeFileSync('bench/results/startup.json', JSON.stringify({ binary, results }, null, 2));
