import { describe, expect, it } from 'vitest';
import { isTextField, keyCaps, keyName } from './key-names';

const press = (key: string, mods: Partial<Record<'ctrlKey' | 'metaKey' | 'altKey', boolean>> = {}) => ({
  key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  ...mods,
});

describe('keyName', () => {
  it.each([
    [press('g'), 'g'],
    [press('G'), 'G'],
    [press('?'), '?'],
    [press('/'), '/'],
    [press('7'), '7'],
    [press('Backspace'), 'Backspace'],
    [press('k', { ctrlKey: true }), 'Ctrl+k'],
    [press('K', { ctrlKey: true }), 'Ctrl+k'],
    [press('k', { metaKey: true }), 'Ctrl+k'],
    [press('ArrowLeft', { altKey: true }), 'Alt+ArrowLeft'],
    [press('Shift'), null],
    [press('Control', { ctrlKey: true }), null],
    [press(''), null],
  ])('%j is %s', (event, name) => {
    expect(keyName(event)).toBe(name);
  });
});

describe('isTextField', () => {
  const element = (html: string) => {
    const holder = document.createElement('div');
    holder.innerHTML = html;
    return holder.firstElementChild;
  };
  it.each([
    ['<input>', true],
    ['<input type="search">', true],
    ['<input type="number">', true],
    ['<input type="password">', true],
    ['<textarea></textarea>', true],
    ['<select><option>a</option></select>', true],
    ['<input type="checkbox">', false],
    ['<input type="radio">', false],
    ['<button>Go</button>', false],
    ['<a href="#">x</a>', false],
    ['<div></div>', false],
  ])('%s: %s', (html, text) => {
    expect(isTextField(element(html))).toBe(text);
  });

  it('counts nothing focused (the document) as no field', () => {
    expect(isTextField(document)).toBe(false);
    expect(isTextField(null)).toBe(false);
  });
});

describe('keyCaps', () => {
  it.each([
    ['g', ['g']],
    ['?', ['?']],
    ['Ctrl+k', ['Ctrl', 'K']],
    ['Alt+ArrowLeft', ['Alt', '←']],
    ['Escape', ['Esc']],
    ['Backspace', ['Backspace']],
  ])('%s is written %j', (name, caps) => {
    expect(keyCaps(name)).toEqual(caps);
  });
});
