// axe-core, the accessibility rules engine, run over the document the window shows. Its
// script comes from the interface's development packages and is injected through WebDriver,
// so the app itself never carries it.
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';

const AXE_SCRIPT = fileURLToPath(new URL('../../../ui/node_modules/axe-core/axe.min.js', import.meta.url));
let source;

/**
 * The rules the page breaks now, each as {id, impact, help, nodes}: every element at fault
 * as its CSS path and what axe says of it.
 */
export async function axeViolations(session) {
  source ??= await readFile(AXE_SCRIPT, 'utf8');
  if (!(await session.execute('return typeof window.axe === "object";'))) await session.execute(source);
  const answer = await session.executeAsync(`
    const done = arguments[arguments.length - 1];
    axe.run(document, { resultTypes: ['violations'] }).then(
      (result) => done(result.violations.map((v) => ({
        id: v.id,
        impact: v.impact,
        help: v.help,
        nodes: v.nodes.map((n) => ({ target: n.target.join(' '), summary: n.failureSummary.replace(/\\s+/g, ' ') })),
      }))),
      (error) => done({ error: String(error) }),
    );`);
  if (!Array.isArray(answer)) throw new Error(`axe-core did not run: ${answer?.error}`);
  return answer;
}

/** Violations (rules broken, and elements at fault) counted by impact. */
export function byImpact(violations) {
  const counts = {};
  for (const impact of ['critical', 'serious', 'moderate', 'minor']) {
    const mine = violations.filter((v) => v.impact === impact);
    counts[impact] = { rules: mine.length, elements: mine.reduce((n, v) => n + v.nodes.length, 0) };
  }
  return counts;
}

/** Lines for a person: each rule broken, then its elements (at most `limit` of them). */
export function describe(violations, limit = 8) {
  const lines = [];
  for (const v of violations) {
    lines.push(`${v.impact} ${v.id} (${v.nodes.length}): ${v.help}`);
    for (const n of v.nodes.slice(0, limit)) lines.push(`  ${n.target} :: ${n.summary.slice(0, 220)}`);
  }
  return lines;
}

/** The violations a person relying on assistive technology cannot work around. */
export const severe = (violations) => violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
