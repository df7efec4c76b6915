// Bridge relay. Runs in the shell's isolated script world, where the native message
// handler lives and page scripts cannot reach. It takes the page's calls (a window event
// "orvane-bridge-call" whose detail is JSON text {id, op, args}), adds the calling frame's
// URL and whether it is the top frame, forwards them, and answers with a window event
// "orvane-bridge-reply" whose detail is JSON text {id, ok, value | error}.
(() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.orvane;
  if (!handler) return;

  const reply = (text) => {
    window.dispatchEvent(new CustomEvent('orvane-bridge-reply', { detail: text }));
  };

  const callId = (text) => {
    try {
      const call = JSON.parse(text);
      const id = call !== null && typeof call === 'object' ? call.id : undefined;
      return typeof id === 'number' || typeof id === 'string' ? id : null;
    } catch {
      return null;
    }
  };

  window.addEventListener('orvane-bridge-call', (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    const id = callId(text);
    const message = JSON.stringify({
      frameUrl: String(document.location.href),
      isTopFrame: window === window.top,
      call: text,
    });
    handler.postMessage(message).then(
      // The native side answers with the value's JSON text; splice it in unparsed.
      (valueText) => reply('{"id":' + JSON.stringify(id) + ',"ok":true,"value":' + valueText + '}'),
      (error) => reply(JSON.stringify({
        id,
        ok: false,
        error: String(error && error.message !== undefined ? error.message : error),
      })),
    );
  });
})();
