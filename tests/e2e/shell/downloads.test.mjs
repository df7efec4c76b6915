// The web view saves nothing by itself: a link that asks for a download (here one with a
// download attribute, which the view would otherwise save into the home folder without
// asking) is refused, and the interface stays where it was.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdir } from 'node:fs/promises';
import { openShell, appUrl } from '../lib/shell.mjs';

let s;

before(async () => {
  s = await openShell();
});
after(async () => {
  await s?.close();
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Every file name under the session's home folder, however deep.
async function filesInHome() {
  const entries = await readdir(process.env.HOME, { recursive: true });
  return entries.map((e) => e.split('/').pop());
}

test('a download the page asks for is refused and nothing is written', async () => {
  const cases = [
    ['orvane-probe-data.txt', 'data:text/plain,probe'],
    ['orvane-probe-page.html', `${appUrl}index.html`],
  ];
  for (const [name, href] of cases) {
    await s.execute(
      `const [name, href] = arguments;
       const a = document.createElement('a');
       a.href = href;
       a.download = name;
       document.body.appendChild(a);
       a.click();
       a.remove();`,
      [name, href],
    );
  }
  await sleep(1500);
  const files = await filesInHome();
  for (const [name] of cases) assert.ok(!files.includes(name), `${name} was saved`);
  assert.equal(await s.execute('return location.href;'), appUrl);
});
