// A small W3C WebDriver client for WebKitWebDriver: plain fetch with a time limit on every
// request. startSession() starts the driver in its own process group; close() deletes the
// session (the app then quits) and ends that group by its id.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

export class WebDriverError extends Error {
  constructor(method, path, status, value) {
    super(`${method} ${path}: ${status} ${value?.error ?? ''} ${value?.message ?? ''}`.trim());
    this.status = status;
    this.value = value;
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function request(base, method, path, body, timeoutMs) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(timeoutMs),
  });
  const text = await response.text();
  const parsed = text ? JSON.parse(text) : {};
  if (!response.ok) throw new WebDriverError(method, path, response.status, parsed.value);
  return parsed.value;
}

export class Session {
  constructor(driver, base, id) {
    this.driver = driver;
    this.base = base;
    this.id = id;
  }

  cmd(method, path, body, timeoutMs = 30000) {
    return request(this.base, method, `/session/${this.id}${path}`, body, timeoutMs);
  }

  navigate(url) { return this.cmd('POST', '/url', { url }); }
  url() { return this.cmd('GET', '/url'); }
  title() { return this.cmd('GET', '/title'); }
  windowRect() { return this.cmd('GET', '/window/rect'); }
  setWindowRect(rect) { return this.cmd('POST', '/window/rect', rect); }

  /** Runs a function body synchronously in the page; arguments arrive as `arguments`. */
  execute(script, args = []) { return this.cmd('POST', '/execute/sync', { script, args }); }

  /** Runs a function body whose last argument is the callback that ends it. */
  executeAsync(script, args = []) { return this.cmd('POST', '/execute/async', { script, args }); }

  async find(css) {
    const found = await this.cmd('POST', '/element', { using: 'css selector', value: css });
    return found[ELEMENT];
  }

  /** Every element matching a CSS selector (or an XPath with using 'xpath'). */
  async findAll(value, using = 'css selector') {
    const found = await this.cmd('POST', '/elements', { using, value });
    return found.map((e) => e[ELEMENT]);
  }

  /** The first element whose visible text is exactly text (white space trimmed). */
  async findByText(text, tag = '*') {
    const literal = text.includes("'") ? `concat('${text.split("'").join(`', "'", '`)}')` : `'${text}'`;
    const found = await this.cmd('POST', '/element', { using: 'xpath', value: `//${tag}[normalize-space(.)=${literal}]` });
    return found[ELEMENT];
  }

  click(element) { return this.cmd('POST', `/element/${element}/click`, {}); }
  /** Types text into an element, as key presses. */
  type(element, text) { return this.cmd('POST', `/element/${element}/value`, { text }); }
  clear(element) { return this.cmd('POST', `/element/${element}/clear`, {}); }
  /** A PNG of the window's view, as a Buffer. */
  async screenshot() { return Buffer.from(await this.cmd('GET', '/screenshot'), 'base64'); }
  actions(actions) { return this.cmd('POST', '/actions', { actions }); }
  releaseActions() { return this.cmd('DELETE', '/actions'); }

  /** Polls fn (a page function body returning a value) until it is truthy. */
  async waitFor(script, { timeoutMs = 10000, args = [] } = {}) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.execute(script, args);
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`timed out waiting for: ${script}`);
      await sleep(50);
    }
  }

  async close() {
    try {
      await this.cmd('DELETE', '', undefined, 10000);
    } catch {
      // The group is ended below either way.
    }
    await this.driver.stop();
  }
}

class Driver {
  constructor(child, port) {
    this.child = child;
    this.port = port;
    this.base = `http://127.0.0.1:${port}`;
    this.exited = new Promise((resolve) => child.once('exit', resolve));
  }

  async stop() {
    const group = -this.child.pid;
    try {
      process.kill(group, 'SIGTERM');
    } catch {
      return;
    }
    const done = await Promise.race([this.exited.then(() => true), sleep(3000).then(() => false)]);
    try {
      process.kill(group, done ? 0 : 'SIGKILL');
      // Something of the group outlived the driver (the app): end it too.
      await sleep(300);
      process.kill(group, 'SIGKILL');
    } catch {
      // The group is gone.
    }
  }
}

// env, when given, is laid over this process's environment; the driver hands its
// environment on to the app it starts.
async function startDriver(env) {
  const port = await freePort();
  const child = spawn('WebKitWebDriver', [`--port=${port}`], {
    detached: true,
    env: env ? { ...process.env, ...env } : process.env,
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  child.stderr.setEncoding('utf8');
  let log = '';
  child.stderr.on('data', (chunk) => { log += chunk; });
  const driver = new Driver(child, port);
  const deadline = Date.now() + 10000;
  for (;;) {
    try {
      await request(driver.base, 'GET', '/status', undefined, 1000);
      return driver;
    } catch {
      if (Date.now() > deadline || child.exitCode !== null) {
        await driver.stop();
        throw new Error(`WebKitWebDriver did not start: ${log}`);
      }
      await sleep(50);
    }
  }
}

/**
 * Starts WebKitWebDriver and a session on binary (an absolute path) with args; env adds
 * variables to the environment of the driver and so of the app.
 */
export async function startSession(binary, args = ['--automation'], timeoutMs = 30000, { env } = {}) {
  const driver = await startDriver(env);
  try {
    const caps = { capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } } };
    const created = await request(driver.base, 'POST', '/session', caps, timeoutMs);
    return new Session(driver, driver.base, created.sessionId);
  } catch (error) {
    await driver.stop();
    throw error;
  }
}
