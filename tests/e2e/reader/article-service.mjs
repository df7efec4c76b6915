// A stand-in for the service's news routes, listening on 127.0.0.1 where the shell sends
// the interface's requests. It serves a list of articles; a news list starts at the most
// recently asked-for article, so the reader's "More market news" always offers the next
// one. Images under /img/ are answered with a 1×1 PNG and recorded.
import { createServer } from 'node:http';

const kPixel = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
  'base64',
);

function json(res, status, value) {
  res.writeHead(status, { 'content-type': 'application/json' });
  res.end(JSON.stringify(value));
}

/** articles: [{uuid, title, html}], served in this order. */
export async function startArticleService(port, articles) {
  const images = [];
  let current = 0;
  const item = (a, i) => ({
    uuid: a.uuid,
    title: a.title,
    publisher: 'Corpus Wire',
    providerPublishTime: Math.floor(Date.now() / 1000) - 60 * (i + 1),
    link: `https://publisher.test/${a.uuid}`,
    relatedTickers: [],
  });
  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const article = url.pathname.match(/^\/api\/news\/article\/([^/]+)$/);
    if (url.pathname === '/api/news') {
      const limit = Number(url.searchParams.get('limit') ?? 20);
      const from = Math.max(0, current);
      json(res, 200, { items: articles.slice(from, from + limit).map((a, i) => item(a, from + i)) });
    } else if (article) {
      const index = articles.findIndex((a) => a.uuid === decodeURIComponent(article[1]));
      if (index < 0) return json(res, 404, { error: 'Article not found' });
      current = index;
      const a = articles[index];
      json(res, 200, { item: item(a, index), article: { ok: true, contentHtml: a.html, length: a.html.length } });
    } else if (url.pathname.startsWith('/img/')) {
      images.push(url.pathname);
      res.writeHead(200, { 'content-type': 'image/png', 'content-length': kPixel.length });
      res.end(kPixel);
    } else {
      json(res, 404, { error: 'Not found' });
    }
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  return { images, close: () => new Promise((resolve) => server.close(resolve)) };
}

/** A loopback listener that records every request it gets; no article may reach it. */
export async function startCanary(port = 0) {
  const hits = [];
  const server = createServer((req, res) => {
    hits.push(`${req.method} ${req.url}`);
    res.writeHead(204);
    res.end();
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  return {
    hits,
    origin: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
