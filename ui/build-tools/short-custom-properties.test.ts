import { describe, expect, it } from 'vitest';
import {
  danglingReferences,
  renaming,
  shortCustomProperties,
  shortenCustomProperties,
} from './short-custom-properties';

const sheet =
  ':root{--border-strong: #2a2a30;--surface: #111;--fg-3: #777}' +
  '.panel{border:1px solid var(--border-strong);background:var(--surface)}' +
  '.a--b,.tab:hover{color:var(--fg-3);outline-color:var(--border-strong)}' +
  '.note:before{content:"var(--fg-3)"}' +
  ".grid{grid-template-columns:repeat(var(--cols, 2),1fr);background:url('x--fg-3.svg')}";

describe('shortening custom properties in the built sheet', () => {
  it('gives the most used name the shortest new one and leaves script-visible names, classes and strings alone', () => {
    const kept = new Set(['--surface', '--cols']);
    expect(shortenCustomProperties(sheet, kept)).toBe(
      ':root{--a:#2a2a30;--surface:#111;--b:#777}' +
        '.panel{border:1px solid var(--a);background:var(--surface)}' +
        '.a--b,.tab:hover{color:var(--b);outline-color:var(--a)}' +
        '.note:before{content:"var(--fg-3)"}' +
        ".grid{grid-template-columns:repeat(var(--cols, 2),1fr);background:url('x--fg-3.svg')}",
    );
  });

  it('is the same for the same sheet, breaks ties by name and never takes a name already in use', () => {
    const tied = ':root{--zeta:1;--alpha:2;--a:3}.x{a:var(--zeta) var(--alpha) var(--a)}';
    const first = renaming(tied, new Set(['--b']));
    expect([...first]).toEqual([
      ['--alpha', '--c'],
      ['--zeta', '--d'],
    ]);
    expect(renaming(tied, new Set(['--b']))).toEqual(first);
  });

  it('runs past one letter into two-character names', () => {
    const many = Array.from({ length: 30 }, (_, i) => `--token-${String(i).padStart(2, '0')}:${i}`).join(';');
    const names = [...renaming(`:root{${many}}`, new Set()).values()];
    expect(names.slice(24, 28)).toEqual(['--y', '--z', '--aa', '--ab']);
    expect(new Set(names).size).toBe(30);
  });

  it('finds var() references nothing defines, with or without a fallback, outside strings', () => {
    const css =
      ':root{--a:1}.x{width:var(--a);height:var( --gone );margin:var(--set-by-script);top:var(--lost, 2px)}' +
      '.y:after{content:"var(--in-text)"}';
    expect(danglingReferences(css, new Set(['--set-by-script']))).toEqual(['--gone', '--lost']);
  });

  it('in a build, keeps the names the script uses and stops on a var() nothing defines', () => {
    const build = (css: string) => {
      const bundle = {
        'index.js': { type: 'chunk', fileName: 'index.js', code: 'el.style.color = "var(--loss)";' },
        'index.css': { type: 'asset', fileName: 'index.css', source: css },
      };
      const hook = shortCustomProperties().generateBundle as (this: unknown, o: unknown, b: unknown) => void;
      hook.call(
        {
          error: (message: string) => {
            throw new Error(message);
          },
        },
        {},
        bundle,
      );
      return bundle['index.css'].source;
    };
    expect(build(':root{--border: #111;--loss: red}.a{color:var(--border);border-color:var(--loss)}')).toBe(
      ':root{--a:#111;--loss:red}.a{color:var(--a);border-color:var(--loss)}',
    );
    expect(() => build(':root{--border:#111}.a{color:var(--bordr)}')).toThrow(
      'index.css uses undefined custom properties: --bordr',
    );
  });
});
