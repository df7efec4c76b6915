// Hostile article bodies in the real window: each is opened in the reader by clicking
// through the interface, and no script may run and no request may reach the canary.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { openShell } from '../lib/shell.mjs';
import { servicePort } from '../lib/service.mjs';
import { startArticleService, startCanary } from './article-service.mjs';

const corpus = JSON.parse(await readFile(new URL('../../../ui/views/news/fixtures/article-bodies.json', import.meta.url)));
const canaryGlobal = corpus.canaryGlobal;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let canary;
let service;
let s;
let articles;

before(async () => {
  canary = await startCanary(Number(process.env.ORVANE_E2E_CANARY_PORT ?? 0));
  const imageOrigin = `http://127.0.0.1:${servicePort}/img`;
  const fill = (html) => html.replaceAll('{{canary}}', canary.origin).replaceAll('{{images}}', imageOrigin);
  const bodies = [
    ...corpus.hostile.map((c) => ({ ...c, kind: 'hostile' })),
    ...corpus.benign.map((c) => ({ ...c, kind: 'benign' })),
  ];
  articles = bodies.map((c, i) => ({
    ...c,
    uuid: `corpus-${String(i).padStart(3, '0')}`,
    title: `Corpus ${String(i).padStart(3, '0')}`,
    html: fill(c.html),
    images: (c.images ?? []).map(fill),
  }));
  service = await startArticleService(servicePort, articles);
  s = await openShell();
});

after(async () => {
  await s?.close();
  await service?.close();
  await canary?.close();
});

// What in the shown body is outside the reader's markup, or could run or leave the page.
const bodyFaultsScript = `
  const [allowedTags, allowedAttributes] = arguments;
  const body = document.querySelector('.article-body');
  if (!body) return ['no article body'];
  const faults = [];
  for (const el of body.querySelectorAll('*')) {
    if (!allowedTags.includes(el.localName)) faults.push('element ' + el.localName);
    for (const { name, value } of el.attributes) {
      if (!allowedAttributes.includes(name)) faults.push('attribute ' + name);
      if ((name === 'href' || name === 'src') && !/^https?:$/.test(new URL(value).protocol)) faults.push(name + '=' + value);
    }
    if (el.localName === 'a' && el.hasAttribute('href') && el.getAttribute('target') !== '_blank') faults.push('link stays in the app');
  }
  return faults;
`;

const kTags = ['p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'em', 'strong', 'b', 'i', 'ul', 'ol', 'li', 'blockquote',
  'figure', 'figcaption', 'img', 'pre', 'code', 'hr', 'br', 'a'];
const kAttributes = ['href', 'src', 'alt', 'title', 'target', 'rel'];

/** Clicks the headline row titled title once the list shows it. */
async function openHeadline(title) {
  await s.waitFor(
    `return [...document.querySelectorAll('.headline-row-title')].some((t) => t.textContent === arguments[0]);`,
    { args: [title] },
  );
  await s.click(await s.findByText(title, 'span'));
}

async function waitForTitle(title) {
  await s.waitFor(
    `return document.querySelector('.article-title')?.textContent === arguments[0];`,
    { args: [title] },
  );
}

test('no hostile article body runs code or reaches the canary in the real window', async () => {
  await s.waitFor('return !!document.querySelector(".sidebar-entry");');
  const [newsEntry] = await s.findAll("//button[contains(@class,'sidebar-entry')][span[normalize-space(.)='News']]", 'xpath');
  await s.click(newsEntry);
  await openHeadline(articles[0].title);

  const problems = [];
  for (let i = 0; i < articles.length; i++) {
    const a = articles[i];
    await waitForTitle(a.title);
    await sleep(a.kind === 'benign' ? 300 : 60); // let handlers, images and refreshes fire
    const state = await s.execute(`return { ran: window[arguments[0]] !== undefined, href: location.href };`, [canaryGlobal]);
    const faults = await s.execute(bodyFaultsScript, [kTags, kAttributes]);
    if (state.ran) problems.push(`${a.name}: script ran`);
    if (!state.href.startsWith('orvane://app/')) problems.push(`${a.name}: page left for ${state.href}`);
    if (faults.length > 0) problems.push(`${a.name}: ${faults.join(', ')}`);
    if (a.kind === 'benign') {
      const kept = await s.execute(
        `return [...document.querySelectorAll('.article-body a[href], .article-body img[src]')].map((e) => e.href || e.src);`,
      );
      assert.deepEqual(kept.sort(), [...(a.links ?? []), ...a.images].sort(), a.name);
    }
    if (canary.hits.length > 0) problems.push(`${a.name}: canary reached by ${canary.hits.join(', ')}`);
    canary.hits.length = 0;
    if (i + 1 < articles.length) await openHeadline(articles[i + 1].title);
  }
  await sleep(1000);
  if (canary.hits.length > 0) problems.push(`late canary hits: ${canary.hits.join(', ')}`);
  assert.deepEqual(problems, []);

  const expectedImages = articles.filter((a) => a.kind === 'benign').flatMap((a) => a.images.map((u) => new URL(u).pathname));
  for (const path of expectedImages) assert.ok(service.images.includes(path), `image ${path} loaded`);
});
