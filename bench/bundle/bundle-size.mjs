// Size of the interface build as the shell embeds it: for the document, the script and the
// style sheet of ui/dist, the raw bytes and the bytes after Brotli at quality 11 (what the
// asset embedder stores). Run after `npm run build` (make build does it):
//
//   node bench/bundle/bundle-size.mjs [ui/dist]
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { extname, join, relative, resolve } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';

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
  console.log(`${relative(dist, path).padEnd(40)} ${String(bytes.length).padStart(9)} raw ${String(brotli).padStart(9)} brotli`);
  totals[kind] ??= { raw: 0, brotli: 0 };
  totals[kind].raw += bytes.length;
  totals[kind].brotli += brotli;
}
console.log();
for (const [kind, { raw, brotli }] of Object.entries(totals)) {
  console.log(`${kind.padEnd(10)} ${String(raw).padStart(9)} raw ${String(brotli).padStart(9)} brotli`);
}
