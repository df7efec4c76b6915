import { describe, expect, it } from 'vitest';
import corpus from './fixtures/article-bodies.json';
import { ARTICLE_ATTRIBUTES, ARTICLE_TAGS, sanitizeArticle } from './sanitize-article';
import { webAddress } from './web-address';

const CANARY = 'http://canary.test';
const IMAGES = 'https://images.test';
const fill = (html: string) => html.replaceAll('{{canary}}', CANARY).replaceAll('{{images}}', IMAGES);

/** Parses the sanitised text the way the reader puts it on screen. */
function rendered(html: string): Element[] {
  const host = document.createElement('div');
  host.innerHTML = sanitizeArticle(fill(html));
  return [...host.querySelectorAll('*')];
}

/** Every way the rendered markup could still run code or reach an address it should not. */
function faults(elements: Element[]): string[] {
  const found: string[] = [];
  for (const element of elements) {
    const tag = element.localName;
    if (!(ARTICLE_TAGS as readonly string[]).includes(tag) || element.namespaceURI !== 'http://www.w3.org/1999/xhtml')
      found.push(`element <${tag}>`);
    for (const { name, value } of [...element.attributes]) {
      if (!ARTICLE_ATTRIBUTES.includes(name)) found.push(`attribute ${name} on <${tag}>`);
      if (value.includes(CANARY)) found.push(`canary address in ${name}`);
      if ((name === 'href' || name === 'src') && webAddress(value) !== value) found.push(`${name}="${value}"`);
    }
    if (tag === 'a' && element.hasAttribute('href')) {
      if (element.getAttribute('target') !== '_blank' || element.getAttribute('rel') !== 'noreferrer noopener')
        found.push('link that does not open outside');
    }
  }
  return found;
}

describe('sanitizeArticle', () => {
  it('holds a large hostile corpus', () => {
    expect(corpus.hostile.length).toBeGreaterThanOrEqual(100);
  });

  it.each(corpus.hostile.map((c) => [c.name, c.html]))('leaves nothing that can act: %s', (_name, html) => {
    expect(faults(rendered(html))).toEqual([]);
  });

  it.each(corpus.benign.map((c) => [c.name, c]))('keeps plain links and images: %s', (_name, body) => {
    const elements = rendered(body.html);
    expect(faults(elements)).toEqual([]);
    const hrefs = elements.filter((e) => e.localName === 'a').map((e) => e.getAttribute('href'));
    const srcs = elements.filter((e) => e.localName === 'img').map((e) => e.getAttribute('src'));
    expect(hrefs).toEqual(body.links.map(fill));
    expect(srcs).toEqual(body.images.map(fill));
  });

  it('keeps the formatting markup and its text', () => {
    const html = sanitizeArticle(fill(corpus.benign[2].html));
    expect(html).toBe(
      '<ul><li>One</li><li>Two</li></ul><ol><li>First</li></ol><blockquote><p>Quoted</p></blockquote>' +
        '<pre><code>let x = 1;</code></pre><p>Use <code>npm</code>.</p><hr><p>line<br>break</p><h3>Small</h3>',
    );
  });

  it('keeps the text of a dropped element but not of a script or style sheet', () => {
    expect(sanitizeArticle('<div><span>kept</span></div><script>gone()</script><style>p{}</style>')).toBe('kept');
  });

  it('drops the address of a link it cannot keep but leaves its text', () => {
    expect(sanitizeArticle('<a href="&#106;avascript:alert(1)" target="_self">click</a>')).toBe('<a>click</a>');
  });

  it('keeps alt on images only and title on links only', () => {
    expect(sanitizeArticle('<p title="t" alt="a">x</p><img src="https://i.test/a.png" alt="pic" title="t">')).toBe(
      '<p>x</p><img src="https://i.test/a.png" alt="pic">',
    );
  });
});

describe('webAddress', () => {
  it.each([
    ['https://example.com/a', 'https://example.com/a'],
    ['HTTP://Example.com', 'http://example.com/'],
    ['  https://example.com/x ', 'https://example.com/x'],
    ['java\tscript:alert(1)', undefined],
    [' javascript:alert(1)', undefined],
    ['data:text/html,x', undefined],
    ['mailto:a@b.test', undefined],
    ['/relative/path', undefined],
    ['//host.test/x', undefined],
    ['', undefined],
    [null, undefined],
  ])('judges %j as %j', (input, expected) => {
    expect(webAddress(input)).toBe(expected);
  });
});
