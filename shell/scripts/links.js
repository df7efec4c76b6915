// Link interception: a primary-button click (no Meta, no Alt) that nobody handled, on a
// link that opens a new window (target "_blank") or is clicked with Ctrl or Shift, goes
// to the desktop's default handler when its scheme is http, https, mailto or tel.
// Every other click is left to the web view.
const kOpenedSchemes = ['http:', 'https:', 'mailto:', 'tel:'];

const linkAddress = (anchor) => {
  const href = anchor.href;
  // An SVG <a> carries its address as an animated string.
  const text = typeof href === 'string' ? href : href && href.baseVal;
  if (!text || !anchor.hasAttribute('href')) return null;
  try {
    return new URL(text, document.baseURI).href;
  } catch {
    return null;
  }
};

window.addEventListener('click', (event) => {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
  const anchor = event
    .composedPath()
    .find((node) => node instanceof Element && node.tagName.toUpperCase() === 'A');
  if (!anchor) return;
  const address = linkAddress(anchor);
  if (!address) return;
  const newWindow = anchor.getAttribute('target') === '_blank';
  if (!newWindow && !event.ctrlKey && !event.shiftKey) return;
  if (!kOpenedSchemes.includes(new URL(address).protocol)) return;
  event.preventDefault();
  shellCall('opener.open_url', { url: address }).catch(() => {});
});
