// A page server on 127.0.0.1 for "remote" pages in tests: GET /<name> answers the HTML
// registered under that name (or a small default page).
import { createServer } from 'node:http';

export async function startPageServer(pages = {}) {
  const server = createServer((req, res) => {
    const name = new URL(req.url, 'http://127.0.0.1').pathname.slice(1);
    const body = pages[name] ?? `<!doctype html><title>${name}</title><p>page ${name}</p>`;
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    res.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
