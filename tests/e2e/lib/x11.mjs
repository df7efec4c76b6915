// X11 helpers for window tests (xdotool, xprop), run inside scripts/desktop-session.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

export async function xdotool(...args) {
  const { stdout } = await run('xdotool', args, { timeout: 10000 });
  return stdout.trim();
}

/** The X window id of the shell's main window (the one titled "Orvane"). */
export async function shellWindow() {
  const ids = (await xdotool('search', '--sync', '--onlyvisible', '--name', '^Orvane$')).split('\n');
  return ids[ids.length - 1];
}

export async function windowProperty(id, name) {
  const { stdout } = await run('xprop', ['-id', id, name], { timeout: 10000 });
  return stdout;
}
