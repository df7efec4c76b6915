// A profile folder of the shell's own for one test: an XDG_DATA_HOME in which the shell
// keeps its local storage and cookie file under com.orvane.app/. The session's
// applications/ folder is linked in, so the URL-open capture still handles links.
import { mkdtemp, readdir, readFile, rm, stat, symlink } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export async function freshProfile() {
  const dataHome = await mkdtemp(join(tmpdir(), 'orvane-e2e-profile-'));
  const sessionData = process.env.XDG_DATA_HOME;
  if (sessionData) await symlink(join(sessionData, 'applications'), join(dataHome, 'applications'));
  return {
    dataHome,
    /** The folder the shell writes: local storage, caches, the cookie file. */
    appFolder: join(dataHome, 'com.orvane.app'),
    env: { XDG_DATA_HOME: dataHome },
    remove: () => rm(dataHome, { recursive: true, force: true }),
  };
}

/** Every regular file under folder (links are not followed), as paths. */
export async function filesUnder(folder) {
  const found = [];
  let entries;
  try {
    entries = await readdir(folder, { withFileTypes: true });
  } catch {
    return found;
  }
  for (const entry of entries) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) found.push(...(await filesUnder(path)));
    else if (entry.isFile()) found.push(path);
  }
  return found;
}

/** The files under folder whose bytes hold text, as UTF-8 or UTF-16 (WebKit's storage). */
export async function filesContaining(folder, text) {
  const needles = [Buffer.from(text, 'utf8'), Buffer.from(text, 'utf16le')];
  const hits = [];
  for (const path of await filesUnder(folder)) {
    if ((await stat(path)).size === 0) continue;
    const bytes = await readFile(path);
    if (needles.some((n) => bytes.includes(n))) hits.push(path);
  }
  return hits;
}
