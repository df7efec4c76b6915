// Article bodies are foreign markup. They are cut down to formatting elements and links;
// every link and image address must be absolute http(s), and links open outside the app.
import DOMPurify, { type DOMPurify as Purifier } from 'dompurify';
import { webAddress } from './web-address';

export const ARTICLE_TAGS = [
  'p',
  'h1',
  'h2',
  'h3',
  'h4',
  'h5',
  'h6',
  'em',
  'strong',
  'b',
  'i',
  'ul',
  'ol',
  'li',
  'blockquote',
  'figure',
  'figcaption',
  'img',
  'pre',
  'code',
  'hr',
  'br',
  'a',
] as const;

/** Attributes kept, and the one element each belongs to. */
const ATTRIBUTE_OWNERS: Record<string, string> = { href: 'a', src: 'img', alt: 'img', title: 'a' };
const ADDRESS_ATTRIBUTES = new Set(['href', 'src']);

/** What the sanitiser adds to every link that keeps its address. */
export const LINK_TARGET = '_blank';
export const LINK_REL = 'noreferrer noopener';

export const ARTICLE_ATTRIBUTES = [...Object.keys(ATTRIBUTE_OWNERS), 'target', 'rel'];

let purifier: Purifier | undefined;

/** A private instance, so these hooks never touch another caller's sanitising. */
function articlePurifier(): Purifier {
  if (purifier) return purifier;
  const instance = DOMPurify(window);
  instance.addHook('uponSanitizeAttribute', (node, event) => {
    const owner = ATTRIBUTE_OWNERS[event.attrName];
    if (owner === undefined || node.nodeName.toLowerCase() !== owner) {
      event.keepAttr = false;
      return;
    }
    if (ADDRESS_ATTRIBUTES.has(event.attrName)) {
      const address = webAddress(event.attrValue);
      if (address === undefined) event.keepAttr = false;
      else event.attrValue = address;
    }
  });
  instance.addHook('afterSanitizeAttributes', (node) => {
    if (node.nodeName.toLowerCase() !== 'a') return;
    // The source's own target and rel were refused above; only linked anchors get ours.
    if (node.hasAttribute('href')) {
      node.setAttribute('target', LINK_TARGET);
      node.setAttribute('rel', LINK_REL);
    }
  });
  purifier = instance;
  return instance;
}

/** The article markup reduced to what the reader may show, as HTML text. */
export function sanitizeArticle(html: string): string {
  return articlePurifier().sanitize(html, {
    ALLOWED_TAGS: [...ARTICLE_TAGS],
    ALLOWED_ATTR: Object.keys(ATTRIBUTE_OWNERS),
    ALLOWED_URI_REGEXP: /^https?:/i,
    ALLOW_DATA_ATTR: false,
    ALLOW_ARIA_ATTR: false,
  });
}
