// The real window as a person uses it: sidebar entries by their label, buttons by their
// text, inputs by their caption, placeholder or accessible name, and waits that poll the
// page until what a person would see is there.
import { writeFile } from 'node:fs/promises';
import { openShell } from './shell.mjs';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** An XPath string literal for any text, quotes included. */
export function xpathLiteral(text) {
  if (!text.includes("'")) return `'${text}'`;
  return `concat('${text.split("'").join(`', "'", '`)}')`;
}

/** Opens the shell (env as openShell takes it) and waits for the frame to be drawn. */
export async function openApp({ env } = {}) {
  const app = new App(await openShell({ env }));
  try {
    await app.session.waitFor('return document.querySelector("nav") !== null;', { timeoutMs: 15000 });
  } catch (error) {
    await app.close();
    throw error;
  }
  return app;
}

export class App {
  constructor(session) {
    this.session = session;
  }

  close() {
    return this.session.close();
  }

  execute(script, args) {
    return this.session.execute(script, args);
  }

  /** Polls a page function body until it returns something truthy; returns that. */
  until(script, { args = [], timeoutMs = 10000 } = {}) {
    return this.session.waitFor(script, { args, timeoutMs });
  }

  /** Elements matching an XPath, polled until at least one is there. */
  async xpath(path, { timeoutMs = 10000 } = {}) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const found = await this.session.findAll(path, 'xpath');
      if (found.length > 0) return found;
      if (Date.now() > deadline) throw new Error(`nothing on the page matches ${path}`);
      await sleep(50);
    }
  }

  /** The first element whose whole visible text is text, once it is there. */
  async text(text, { tag = '*', timeoutMs } = {}) {
    return (await this.xpath(`//${tag}[normalize-space(.)=${xpathLiteral(text)}]`, { timeoutMs }))[0];
  }

  /** Waits until some element of the page reads text (white space trimmed). */
  async sees(text, { timeoutMs } = {}) {
    await this.text(text, { timeoutMs });
  }

  /** Whether some element reads text right now. */
  async shows(text) {
    return (await this.session.findAll(`//*[normalize-space(.)=${xpathLiteral(text)}]`, 'xpath')).length > 0;
  }

  /** Waits until no element reads text. */
  async seesNo(text, { timeoutMs = 10000 } = {}) {
    const deadline = Date.now() + timeoutMs;
    while (await this.shows(text)) {
      if (Date.now() > deadline) throw new Error(`"${text}" is still shown`);
      await sleep(50);
    }
  }

  /** Presses the button whose text is text. */
  async press(text, { timeoutMs } = {}) {
    await this.session.click(await this.text(text, { tag: 'button', timeoutMs }));
  }

  /** Clicks the sidebar entry (or account button) with this label. */
  async goTo(label) {
    const [entry] = await this.xpath(
      `//nav//button[normalize-space(.)=${xpathLiteral(label)} or ./span[normalize-space(.)=${xpathLiteral(label)}]]`,
    );
    await this.session.click(entry);
  }

  /** The label of the highlighted sidebar entry, or null. */
  highlightedEntry() {
    return this.execute(`
      const current = document.querySelector('nav [aria-current="page"]');
      return current ? (current.firstElementChild ?? current).textContent.trim() : null;
    `);
  }

  /** The context label at the right of the header, as drawn (upper case by its style). */
  headerContext() {
    return this.execute(`
      const header = document.querySelector('header');
      const last = header && [...header.querySelectorAll('*')].filter((e) => e.children.length === 0 && e.closest('input') === null).at(-1);
      return last ? last.innerText.trim() : null;
    `);
  }

  /** The input (or select) of a field: by its label's caption, placeholder or accessible name. */
  async field(name) {
    const literal = xpathLiteral(name);
    const [input] = await this.xpath(
      `//label[.//span[normalize-space(.)=${literal}]]//*[self::input or self::select]` +
        ` | //input[@placeholder=${literal} or @aria-label=${literal}] | //select[@aria-label=${literal}]`,
    );
    return input;
  }

  /** The current value of a field (as field() finds it). */
  async value(name) {
    const input = await this.field(name);
    return this.execute('return arguments[0].value;', [{ [ELEMENT]: input }]);
  }

  /** Empties a field and types text into it, as key presses. */
  async fill(name, text) {
    const input = await this.field(name);
    await this.session.clear(input);
    if (text !== '') await this.session.type(input, text);
    return input;
  }

  /**
   * The panel headed by label, once it is there: its visible text and its table's body
   * rows as lists of cell texts.
   */
  async panel(label) {
    const literal = xpathLiteral(label);
    await this.xpath(`//section[header[.//*[normalize-space(.)=${literal}]]]`);
    return this.execute(`
      const label = arguments[0];
      const section = [...document.querySelectorAll('section')].find((s) => {
        const header = s.querySelector(':scope > header');
        return header && [...header.querySelectorAll('*')].some((e) => e.textContent.trim() === label);
      });
      if (!section) return null;
      const rows = [...section.querySelectorAll('tbody tr')].map((tr) => [...tr.cells].map((td) => td.innerText.trim()));
      return { text: section.innerText, rows };
    `, [label]);
  }

  /** The page's visible text. */
  pageText() {
    return this.execute('return document.body.innerText;');
  }

  /** Saves a screenshot of the window to path (a PNG), for a person to look at. */
  async screenshot(path) {
    await writeFile(path, await this.session.screenshot());
  }
}
