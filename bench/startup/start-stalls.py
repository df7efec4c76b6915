#!/usr/bin/env python3
"""Start-up stalls: starts each SHELL in turn, ROUNDS times, each with a fresh data folder and
its own local service, and reports per start the page's DOMContentLoaded (from the shell's
ORVANE_STARTUP_TRACE) and the longest stretch, before it, in which the shell's main thread and
the web process's main thread each slept on a futex. A stall of both at once is WebKit waiting
inside a draw for a web process that is waiting for the shell. Inside scripts/desktop-session:

    python3 bench/startup/start-stalls.py ROUNDS SHELL [SHELL ...]
"""
import glob
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SLOW_STALL_MS = 200


def descendants(pid):
    seen, i = [pid], 0
    while i < len(seen):
        for path in glob.glob(f'/proc/{seen[i]}/task/*/children'):
            try:
                seen += [int(x) for x in open(path).read().split()]
            except OSError:
                pass
        i += 1
    return seen


def read(path):
    try:
        return open(path).read()
    except OSError:
        return ''


def futex_sleeping(pid):
    stat = read(f'/proc/{pid}/stat')
    return bool(stat) and stat[stat.rindex(')') + 2] == 'S' and read(f'/proc/{pid}/wchan').startswith('futex')


class Stretch:
    """The longest run of consecutive samples for which a condition held."""

    def __init__(self):
        self.since = None
        self.longest = 0.0

    def sample(self, holds, now):
        if holds:
            self.since = self.since or now
            self.longest = max(self.longest, now - self.since)
        else:
            self.since = None


def one_start(shell):
    folder = tempfile.mkdtemp(prefix='start-stalls-')
    trace = os.path.join(folder, 'trace')
    env = dict(os.environ, ORVANE_STARTUP_TRACE=trace, XDG_DATA_HOME=folder + '/data',
               XDG_CONFIG_HOME=folder + '/config', XDG_CACHE_HOME=folder + '/cache')
    started = time.time()
    child = subprocess.Popen([shell], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True)
    web, shell_stall, web_stall, dcl = None, Stretch(), Stretch(), None
    try:
        while time.time() - started < 10:
            now = time.time()
            if web is None:
                web = next((p for p in descendants(child.pid) if read(f'/proc/{p}/comm').startswith('WebKitWebProces')), None)
            else:
                web_stall.sample(futex_sleeping(web), now)
            shell_stall.sample(futex_sleeping(child.pid), now)
            text = read(trace)
            if 'dom-content-loaded' in text:
                dcl = float(text.split()[1]) - started * 1000
                break
            time.sleep(0.003)
    finally:
        os.killpg(child.pid, signal.SIGTERM)
        try:
            child.wait(3)
        except subprocess.TimeoutExpired:
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
        shutil.rmtree(folder, ignore_errors=True)
    return dcl, shell_stall.longest * 1000, web_stall.longest * 1000


def main():
    rounds, shells = int(sys.argv[1]), sys.argv[2:]
    results = {shell: [] for shell in shells}
    for _ in range(rounds):
        for shell in shells:
            dcl, shell_ms, web_ms = one_start(shell)
            results[shell].append((dcl, shell_ms, web_ms))
            print(f'{shell}: DOMContentLoaded {dcl and round(dcl)} ms, longest futex sleep: shell {round(shell_ms)} ms, '
                  f'web process {round(web_ms)} ms (load {os.getloadavg()[0]:.1f})', flush=True)
            time.sleep(0.4)
    for shell, runs in results.items():
        dcls = [r[0] for r in runs if r[0]]
        stalls = sum(1 for r in runs if min(r[1], r[2]) > SLOW_STALL_MS)
        print(f'{shell}: DOMContentLoaded median {statistics.median(dcls):.0f} ms ({min(dcls):.0f}-{max(dcls):.0f}), '
              f'both main threads asleep over {SLOW_STALL_MS} ms in {stalls} of {len(runs)} starts')


if __name__ == '__main__':
    main()
