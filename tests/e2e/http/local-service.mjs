// A stand-in for the development service at http://localhost:3000 (the allow-list's
// second pattern), listening on 127.0.0.1 only. Records what it was asked.
import { createServer } from 'node:http';

const patterned = new Map();
function patternBytes(n) {
  if (!patterned.has(n)) {
    const data = Buffer.alloc(n);
    for (let i = 0; i < n; i++) data[i] = (i * 31) & 255;
    patterned.set(n, data);
  }
  return patterned.get(n);
}

export async function startLocalService(port = 3000) {
  const seen = [];
  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const body = Buffer.concat(chunks);
      if (seen.length < 1000) seen.push({ method: req.method, path: url.pathname, headers: req.headers, body: body.toString() });
      // The web view's own fetch (benchmarks) comes from the shell's origin.
      res.setHeader('access-control-allow-origin', '*');
      const bytes = url.pathname.match(/^\/bytes\/(\d+)$/);
      const redirect = url.pathname.match(/^\/redirect\/(\d+)$/);
      const stalled = url.pathname.match(/^\/stalled\/(\d+)$/);
      if (url.pathname === '/api/echo') {
        res.writeHead(200, { 'content-type': 'application/json' });
        res.end(JSON.stringify({ method: req.method, headers: req.headers, body: body.toString() }));
      } else if (url.pathname === '/api/quote') {
        res.writeHead(200, { 'content-type': 'application/json' });
        res.end(JSON.stringify({ symbol: 'NVDA', regularMarketPrice: 123.45 }));
      } else if (bytes) {
        const n = Number(bytes[1]);
        const data = patternBytes(n);
        res.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': n });
        res.end(data);
      } else if (stalled) {
        // n bytes of a body announced twice as long, and then nothing until the client goes.
        const n = Number(stalled[1]);
        res.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': 2 * n });
        res.write(patternBytes(n));
      } else if (redirect) {
        const n = Number(redirect[1]);
        res.writeHead(302, { location: n > 1 ? `/redirect/${n - 1}` : '/api/quote' });
        res.end();
      } else if (url.pathname === '/login') {
        res.writeHead(200, { 'set-cookie': 'sid=e2e; Path=/; Max-Age=600', 'content-type': 'application/json' });
        res.end('{}');
      } else if (url.pathname === '/unauthorized') {
        res.writeHead(401, 'Nope', { 'content-type': 'application/json' });
        res.end('{"error":"bad token"}');
      } else {
        res.writeHead(404);
        res.end();
      }
    });
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  return {
    seen,
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections(); // a stalled body's connection too
    }),
  };
}
