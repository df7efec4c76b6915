// Size of the interface build as the shell embeds it: for the document, the script and the
// style sheet of ui/dist, the raw bytes (what the shell serves), the bytes after Brotli at
// quality 11 (what the asset embedder stores) and after gzip at level 9 (the usual figure for a
// file sent over the web, for comparison). Run after `npm run build` (make build does it):
//
//   node bench/bundle/bundle-size.mjs [ui/dist]
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { extname, join, relative, resolve } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const dist = resolve(process.argv[2] ?? 'ui/dist');

function files(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? files(path) : [path];
  });
}

const kinds = { '.html': 'document', '.js': 'script', '.css': 'style' };
const totals = {};
for (const path of files(dist)) {
  const kind = kinds[extname(path)] ?? 'other';
  const bytes = readFileSync(path);
  const brotli = brotliCompressSync(bytes, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  }).length;
  const gzip = gzipSync(bytes, { level: 9 }).length;
  const sizes = `${String(bytes.length).padStart(9)} raw ${String(brotli).padStart(9)} brotli ${String(gzip).padStart(9)} gzip`;
  console.log(`${relative(dist, path).padEnd(40)} ${sizes}`);
  totals[kind] ??= { raw: 0, brotli: 0, gzip: 0 };
  totals[kind].raw += bytes.length;
  totals[kind].brotli += brotli;
  totals[kind].gzip += gzip;
}
console.log();
for (const [kind, { raw, brotli, gzip }] of Object.entries(totals)) {
  console.log(`${kind.padEnd(10)} ${String(raw).padStart(9)} raw ${String(brotli).padStart(9)} brotli ${String(gzip).padStart(9)} gzip`);
}
