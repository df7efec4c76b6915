// Helpers for end-to-end tests of the shell: the binary under test, sessions on it that
// wait for the interface document, and the desktop-session captures.
import { readFile } from 'node:fs/promises';
import { resolve } from 'node:path';
import { startSession } from './webdriver.mjs';
import { replyOf } from './page-bridge.mjs';

export const shellBinary = resolve(process.env.ORVANE_SHELL_BINARY ?? 'build/shell/orvane');
export const appUrl = 'orvane://app/';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * A WebDriver session on the shell, once its document has loaded; env adds variables to
 * the shell's environment (an XDG_DATA_HOME of its own gives it a fresh profile).
 */
export async function openShell({ env } = {}) {
  const session = await startSession(shellBinary, ['--automation'], 30000, { env });
  try {
    await session.waitFor('return document.readyState === "complete" && location.href;');
  } catch (error) {
    await session.close();
    throw error;
  }
  return session;
}

/** Runs fn(session) on a fresh shell and always closes it. */
export async function withShell(fn) {
  const session = await openShell();
  try {
    return await fn(session);
  } finally {
    await session.close();
  }
}

function captureFile(name) {
  const path = process.env[name];
  if (!path) throw new Error(`${name} is not set: run the tests under scripts/desktop-session`);
  return path;
}

async function lines(name) {
  const text = await readFile(captureFile(name), 'utf8');
  return text.split('\n').filter(Boolean);
}

/** URLs handed to the desktop's default handler so far. */
export const openedUrls = () => lines('ORVANE_OPEN_CAPTURE');

/** Notifications shown so far, as records {app_name, summary, body, hints}. */
export const notifications = async () => (await lines('ORVANE_NOTIFY_CAPTURE')).map((l) => JSON.parse(l));

/** Polls an async getter until check(value) holds; returns the value. */
export async function eventually(get, check, timeoutMs = 5000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await get();
    if (check(value)) return value;
    if (Date.now() > deadline) return value;
    await sleep(50);
  }
}

/** Calls a bridge operation from the page the way ui/native/bridge.ts does. */
export const bridgeCallScript = `
  const [op, args, done] = arguments;
  ${replyOf}
  const id = 'test-' + Math.random();
  const timer = setTimeout(() => done({ timeout: true }), 3000);
  window.addEventListener('orvane-bridge-reply', function onReply(event) {
    const reply = replyOf(event.detail);
    if (reply.id !== id) return;
    window.removeEventListener('orvane-bridge-reply', onReply);
    clearTimeout(timer);
    done(reply);
  });
  window.dispatchEvent(new CustomEvent('orvane-bridge-call', { detail: JSON.stringify({ id, op, args }) }));
`;
