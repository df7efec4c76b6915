// The processes a test looks for, read from /proc: the test's own orvane-service processes
// and the shells that started them, and the time since a process started (as a person
// counts from the click). A process is the test's own when it descends from the test, or
// when it shares the test's network namespace and that namespace is not the machine's
// (scripts/desktop-session --own-network): other people's programs on this machine never
// count, and a service that outlived its shell still does.
import { readdir, readFile, readlink } from 'node:fs/promises';

async function processInfo(pid) {
  try {
    const args = (await readFile(`/proc/${pid}/cmdline`, 'utf8')).split('\0').filter(Boolean);
    const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
    // Fields after the command name, which may hold spaces, begin with the state.
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (fields[0] === 'Z') return null;
    const exe = await readlink(`/proc/${pid}/exe`).catch(() => '');
    return { pid, ppid: Number(fields[1]), startTicks: Number(fields[19]), args, exe };
  } catch {
    return null; // gone while we looked
  }
}

const networkOf = (pid) => readlink(`/proc/${pid}/ns/net`).catch(() => null);

/** The test's network namespace when it has one of its own, else null. */
async function ownNetwork() {
  const [own, machine] = await Promise.all([networkOf('self'), networkOf(1)]);
  const apart = process.env.ORVANE_SESSION_NETWORK === 'own' || (machine !== null && own !== machine);
  return own !== null && apart ? own : null;
}

/** Every live process of the test's own whose executable's name ends with suffix. */
export async function processesOf(suffix) {
  const pids = (await readdir('/proc')).filter((name) => /^\d+$/.test(name)).map(Number);
  const all = (await Promise.all(pids.map(processInfo))).filter(Boolean);
  const parents = new Map(all.map((p) => [p.pid, p.ppid]));
  const descendsFromTest = (pid) => {
    for (let at = pid, steps = 0; at > 1 && steps < all.length; at = parents.get(at) ?? 0, steps++) {
      if (at === process.pid) return true;
    }
    return false;
  };
  const network = await ownNetwork();
  const named = all.filter((p) => p.exe.endsWith(suffix) || p.args[0]?.endsWith(suffix));
  const own = await Promise.all(
    named.map(async (p) => descendsFromTest(p.pid) || (network !== null && (await networkOf(p.pid)) === network)),
  );
  return named.filter((_, i) => own[i]);
}

/** Every orvane-service listening on port, each with its parent process. */
export async function servicesOn(port) {
  const services = (await processesOf('/orvane-service')).filter((p) => p.args.includes(`127.0.0.1:${port}`));
  return Promise.all(services.map(async (s) => ({ ...s, parent: await processInfo(s.ppid) })));
}

/** Seconds since the process started, from the kernel's own clock (ticks of 1/100 s). */
export async function secondsSinceStart(pid) {
  const info = await processInfo(pid);
  const uptime = Number((await readFile('/proc/uptime', 'utf8')).split(' ')[0]);
  return uptime - info.startTicks / 100;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Polls get() until check(value) holds or timeoutMs passes; returns the last value. */
export async function until(get, check, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await get();
    if (check(value) || Date.now() > deadline) return value;
    await sleep(50);
  }
}

/** Whether the service on port answers a market-data read. */
export async function answers(port) {
  try {
    const response = await fetch(`http://127.0.0.1:${port}/api/quote/batch?symbols=AAPL`, {
      signal: AbortSignal.timeout(2000),
    });
    return response.ok;
  } catch {
    return false;
  }
}
