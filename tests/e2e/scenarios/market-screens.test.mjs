// A person on the market screens of the real window, against the real service with demo
// data: the first start, looking a symbol up, keeping it on the watchlist, and reading
// articles. One fresh profile serves the three scenarios, in order.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { xpathLiteral } from '../lib/app.mjs';
import { allQuotesShown } from '../lib/dashboard.mjs';
import { dollars, serviceGet, serviceQuotes } from '../lib/service-reads.mjs';
import { eventually, openedUrls } from '../lib/shell.mjs';
import { startScenario, stopScenario } from '../lib/scenario.mjs';

let service;
let profile;
let app;

before(async () => {
  ({ service, profile, app } = await startScenario());
});

after(() => stopScenario({ app, service, profile }));

const marketNews = (limit) => serviceGet(`/api/news?q=stock%20market&limit=${limit}`).then((r) => r.items);

test('first start: the dashboard fills within seconds, on HOME with "Markets" highlighted', async () => {
  await allQuotesShown(app, 8000);
  assert.equal(await app.headerContext(), 'HOME');
  assert.equal(await app.highlightedEntry(), 'Markets');

  for (const label of ['Top gainers', 'Top losers', 'Most active']) {
    const panel = await app.panel(label);
    assert.equal(panel.rows.length, 10, `${label} lists ten movers`);
    assert.ok(!panel.text.includes('Unavailable.'), label);
  }
  const sectors = await app.panel('Sectors');
  assert.match(sectors.text, /Tech[\s\S]*XLK[\s\S]*[+-]\d+\.\d\d%/i);

  const expected = (await marketNews(12)).slice(0, 10).map((n) => n.title);
  const news = await app.panel('Market news');
  assert.ok(!news.text.includes('News unavailable.'));
  for (const title of expected) assert.ok(news.text.includes(title), `the dashboard lists "${title}"`);
});

test('look up a symbol: search, quote page, ranges, and the watchlist round trip', async () => {
  const before = await serviceQuotes(['NVDA']);
  await app.fill('Search symbol or company', 'nvda');
  const [hit] = await app.xpath('//ul[@aria-label="Search results"]//button[.//*[normalize-space(.)="NVDA"]]');
  await app.session.click(hit);
  await app.until('return document.querySelector("header").innerText.includes("NVDA");');
  assert.equal(await app.headerContext(), 'NVDA');
  assert.equal(await app.highlightedEntry(), null);

  assert.match((await app.panel('Day range')).text, /Low\s+\$[\d,.]+\s+High\s+\$[\d,.]+/i);
  for (const label of ['52-week range', 'Trading', 'Valuation', 'Profitability', 'Dividends & ownership', 'Analyst ratings', 'Profile']) {
    await app.panel(label);
  }
  const after = await serviceQuotes(['NVDA']);
  const prices = [before.NVDA.regularMarketPrice, after.NVDA.regularMarketPrice].map(dollars);
  const page = await app.pageText();
  assert.ok(prices.some((p) => page.includes(p)), `the quote shows one of ${prices.join(', ')}`);
  assert.match((await app.panel('Analyst ratings')).text, /Consensus\s+(Strong Buy|Buy|Hold|Sell|Strong Sell)/i);
  assert.match((await app.panel('Profile')).text, /Sector[\s\S]*Industry/i);
  const news = await app.panel('NVDA news');
  assert.ok(!news.text.includes('No news for this ticker.'), 'NVDA has headlines');

  // The chart's drawing changes with its range, and the pressed button follows.
  const drawing = 'return [...document.querySelectorAll("canvas")].map((c) => c.toDataURL()).join("|");';
  const monthDrawing = await app.until(`const d = (() => { ${drawing} })(); return d.length > 1000 && d;`);
  await app.press('5Y');
  const fiveYears = await app.until(`const d = (() => { ${drawing} })(); return d !== arguments[0] && d;`, { args: [monthDrawing] });
  assert.equal(await app.execute('return document.querySelector("[role=radio][aria-checked=true]").innerText.trim();'), '5Y');
  await app.press('1D');
  await app.until(`const d = (() => { ${drawing} })(); return d !== arguments[0] && d !== arguments[1];`, { args: [monthDrawing, fiveYears] });

  // NVDA is one of the five symbols a fresh machine's watchlist starts with.
  const stored = 'return JSON.parse(localStorage.getItem("orvane-app-desktop:watchlist") ?? "null");';
  await app.press('− Watchlist');
  await app.sees('+ Watchlist');
  assert.deepEqual(await app.execute(stored), ['AAPL', 'MSFT', 'GOOGL', 'TSLA']);
  await app.press('+ Watchlist');
  await app.sees('− Watchlist');
  assert.deepEqual(await app.execute(stored), ['AAPL', 'MSFT', 'GOOGL', 'TSLA', 'NVDA']);

  await app.goTo('Watchlist');
  const priced = (rows) => rows.length === 5 && rows.every((r) => /^\$[\d,]+\.\d\d$/.test(r[2]));
  const rows = await eventually(async () => (await app.panel('My watchlist')).rows, priced);
  assert.ok(priced(rows), `every row has a price: ${JSON.stringify(rows)}`);
  assert.equal(rows.at(-1)[0], 'NVDA');
  await app.session.click(await app.session.find('button[aria-label="Remove NVDA"]'));
  await app.until('return document.querySelectorAll("tbody tr").length === 4;');
  assert.deepEqual((await app.panel('My watchlist')).rows.map((r) => r[0]), ['AAPL', 'MSFT', 'GOOGL', 'TSLA']);
  assert.deepEqual(await app.execute(stored), ['AAPL', 'MSFT', 'GOOGL', 'TSLA']);
});

test('read an article: the reader, "Open original ↗" handed to the system, and both fall-backs', async () => {
  await app.goTo('Markets');
  const [first] = await marketNews(1);
  const [headline] = await app.xpath(`//section//button[.//*[normalize-space(.)=${xpathLiteral(first.title)}]]`);
  await app.session.click(headline);
  await app.text(first.title, { tag: 'h1' });
  assert.equal(await app.headerContext(), 'NEWSARTICLE');

  const hrefBefore = await app.execute('return location.href;');
  await app.session.click(await app.text('Open original ↗', { tag: 'a' }));
  const urls = await eventually(openedUrls, (list) => list.includes(first.link));
  assert.ok(urls.includes(first.link), `${first.link} was handed to the system`);
  assert.equal(await app.execute('return location.href;'), hrefBefore);
  await app.text(first.title, { tag: 'h1' });

  // The demo service has articles it cannot fetch and articles without a readable body.
  const items = await marketNews(20);
  const articles = await Promise.all(items.map((n) => serviceGet(`/api/news/article/${n.uuid}`)));
  const unfetched = articles.find((a) => !a.article.ok && a.article.reason === 'fetch');
  const bodiless = articles.find((a) => !a.article.ok && a.article.reason !== 'fetch');
  assert.ok(unfetched && bodiless, 'the demo news holds both fall-backs');
  for (const [article, why] of [
    [unfetched, "Couldn't fetch this article server-side."],
    [bodiless, "Couldn't extract a readable article body from this page."],
  ]) {
    await app.goTo('News');
    const [row] = await app.xpath(`//section//button[.//*[normalize-space(.)=${xpathLiteral(article.item.title)}]]`);
    await app.session.click(row);
    await app.sees(`${why} Read it at the publisher:`);
    await app.sees(`${article.item.link} ↗`);
  }
});
