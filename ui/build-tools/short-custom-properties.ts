import type { Plugin } from 'vite';

// Shortens the design tokens' custom-property names in the built style sheet only: the source
// keeps `--border`, the sheet the shell serves says `--a`. A name that any script of the
// build also contains (an inline style the interface sets, a colour string it builds with
// var()) keeps its name, so nothing a script reads or writes changes.

/** A custom-property name where it stands as a name, not the tail of a class such as `.a--b`. */
const NAME = /(?<![\w-])--[\w-]+/g;
/** Quoted strings and unquoted url() bodies, which are passed over untouched. */
const LITERAL = /"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*'|url\((?!\s*["'])[^)]*\)/g;

/** Calls `edit` on each stretch of the sheet outside strings and url() bodies. */
function outsideLiterals(css: string, edit: (code: string) => string): string {
  let out = '';
  let at = 0;
  for (const literal of css.matchAll(LITERAL)) {
    out += edit(css.slice(at, literal.index)) + literal[0];
    at = literal.index + literal[0].length;
  }
  return out + edit(css.slice(at));
}

/** Every custom-property name in a script's or a sheet's text. */
export function customPropertyNames(text: string): Set<string> {
  return new Set(text.match(NAME) ?? []);
}

/** Short names in order: --a … --z, then --aa … --z9, and so on, skipping any that are taken. */
function* shortNames(taken: Set<string>): Generator<string> {
  const first = 'abcdefghijklmnopqrstuvwxyz';
  const rest = first + '0123456789';
  for (let width = 0; ; width++) {
    for (let index = 0; index < first.length * rest.length ** width; index++) {
      let tail = '';
      let n = index;
      for (let place = 0; place < width; place++, n = Math.floor(n / rest.length)) tail = rest[n % rest.length] + tail;
      const name = `--${first[n]}${tail}`;
      if (!taken.has(name)) yield name;
    }
  }
}

/**
 * The renaming of a sheet's custom properties: the most used name gets the shortest new one,
 * ties go by name, so the same sheet always gives the same result. Names in `kept` stay.
 */
export function renaming(css: string, kept: Set<string>): Map<string, string> {
  const uses = new Map<string, number>();
  outsideLiterals(css, (code) => {
    for (const name of code.match(NAME) ?? []) uses.set(name, (uses.get(name) ?? 0) + 1);
    return code;
  });
  const renamed = [...uses]
    .filter(([name]) => !kept.has(name))
    .sort(([a, aUses], [b, bUses]) => bUses - aUses || (a < b ? -1 : 1))
    .map(([name]) => name);
  const names = shortNames(new Set([...uses.keys(), ...kept]));
  const map = new Map<string, string>();
  let short = names.next().value as string;
  for (const name of renamed) {
    if (short.length >= name.length) continue;
    map.set(name, short);
    short = names.next().value as string;
  }
  return map;
}

/** The sheet with its custom properties renamed, and the blank after a declaration's colon gone. */
export function shortenCustomProperties(css: string, kept: Set<string>): string {
  const map = renaming(css, kept);
  return outsideLiterals(css, (code) =>
    code.replace(NAME, (name) => map.get(name) ?? name).replace(/((?<![\w-])--[\w-]+):\s+/g, '$1:'),
  );
}

/**
 * The var() references of a sheet that nothing defines: neither a declaration in the sheet nor
 * a script (which sets some on elements' inline styles). A var() with a fallback still counts,
 * since its own value would be lost.
 */
export function danglingReferences(css: string, scriptNames: Set<string>): string[] {
  const defined = new Set<string>();
  const referenced = new Set<string>();
  outsideLiterals(css, (code) => {
    for (const match of code.matchAll(/(?<![\w-])(--[\w-]+)\s*:/g)) defined.add(match[1]);
    for (const match of code.matchAll(/var\(\s*(--[\w-]+)/g)) referenced.add(match[1]);
    return code;
  });
  return [...referenced].filter((name) => !defined.has(name) && !scriptNames.has(name)).sort();
}

/** The Vite plugin: renames in every built sheet, and fails the build on a dangling var(). */
export function shortCustomProperties(): Plugin {
  return {
    name: 'orvane:short-custom-properties',
    apply: 'build',
    enforce: 'post',
    generateBundle(_options, bundle) {
      const scriptNames = new Set<string>();
      for (const file of Object.values(bundle)) {
        const text = file.type === 'chunk' ? file.code : file.fileName.endsWith('.html') ? String(file.source) : '';
        for (const name of customPropertyNames(text)) scriptNames.add(name);
      }
      for (const file of Object.values(bundle)) {
        if (file.type !== 'asset' || !file.fileName.endsWith('.css')) continue;
        // Checked before renaming, to name the source's tokens, and after, to catch the renaming.
        const source = String(file.source);
        const undefinedNames = danglingReferences(source, scriptNames);
        if (undefinedNames.length > 0) {
          this.error(`${file.fileName} uses undefined custom properties: ${undefinedNames.join(', ')}`);
        }
        const css = shortenCustomProperties(source, scriptNames);
        const lost = danglingReferences(css, scriptNames);
        if (lost.length > 0) this.error(`${file.fileName}: renaming lost the definitions of ${lost.join(', ')}`);
        file.source = css;
      }
    },
  };
}
