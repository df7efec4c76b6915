import { describe, expect, it } from 'vitest';
import { bodyWithinBounds, clipText, MAX_BODY_CHARS, MAX_BODY_TAGS } from './article-bounds';

describe('the reader’s bounds on a body', () => {
  it.each([
    ['an ordinary article', '<p>One</p><p>Two <b>three</b></p>', true],
    ['text full of "<" that are not tags', '1 < 2 and 3 <= 4 '.repeat(20_000), true],
    ['exactly the tag bound', '<b>'.repeat(MAX_BODY_TAGS), true],
    ['one tag over, however small', '<b>'.repeat(MAX_BODY_TAGS + 1), false],
    ['end tags and comments count', '</i>'.repeat(MAX_BODY_TAGS / 2) + '<!---->'.repeat(MAX_BODY_TAGS / 2 + 1), false],
    ['100,000 nested elements', '<div>'.repeat(100_000) + '</div>'.repeat(100_000), false],
    ['markup over the size bound', 'x'.repeat(MAX_BODY_CHARS + 1), false],
  ])('%s: %s', (_name, html, expected) => {
    expect(bodyWithinBounds(html)).toBe(expected);
  });
});

describe('clipping titles and names', () => {
  it.each([
    ['short text stays', 'Fed', 5, 'Fed'],
    ['text at the bound stays', 'abcde', 5, 'abcde'],
    ['longer text ends in an ellipsis within the bound', 'abcdef', 5, 'abcd…'],
    ['code points are not split', '😀'.repeat(6), 5, '😀😀😀😀…'],
  ])('%s', (_name, text, max, expected) => {
    expect(clipText(text, max)).toBe(expected);
  });
});
