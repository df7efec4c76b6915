// The service stops while a person watches the dashboard: the next quote refresh (every
// 30 s) empties the quotes without an error or a crash, and the refresh after the service
// is back fills them again.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { allQuotesEmpty, allQuotesShown } from '../lib/dashboard.mjs';
import { startService } from '../lib/service.mjs';
import { startScenario, stopScenario } from '../lib/scenario.mjs';

const REFRESH_MS = 30000;

let service;
let profile;
let app;

before(async () => {
  ({ service, profile, app } = await startScenario());
});

after(() => stopScenario({ app, service, profile }));

test('the dashboard empties while the service is gone and fills again when it is back', async () => {
  await allQuotesShown(app, 8000);
  // Headlines without their ages, which move on with the clock.
  const headlines = async () => (await app.panel('Market news')).text.replace(/\S+ ago/g, '');
  const news = await headlines();
  assert.ok(!news.includes('News unavailable.'));
  await service.stop();
  service = null;

  await allQuotesEmpty(app, REFRESH_MS + 5000);
  assert.equal(await headlines(), news, 'the headlines, loaded once, stay');
  assert.equal(await app.headerContext(), 'HOME');

  service = await startService();
  await allQuotesShown(app, REFRESH_MS + 5000);
  // The window lived through it: it still answers and shows the same screen.
  assert.equal(await app.highlightedEntry(), 'Markets');
});
