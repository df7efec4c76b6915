// Bridge relay. Runs in the shell's isolated script world, where the native message
// handler lives and page scripts cannot reach. It takes the page's calls (a window event
// "orvane-bridge-call" whose detail is JSON text {id, op, args}), adds the calling frame's
// URL and whether it is the top frame, forwards them, and answers with a window event
// "orvane-bridge-reply" whose detail is JSON text {id, ok, value | error}, or, for an
// answer that carries bytes, {reply: that text, bytes: ArrayBuffer, field: name | null}:
// the bytes are the value itself, or its member named field, and via says how they came
// from the shell ("extension": as binary through the web-process extension; "text": as base64).
(() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.orvane;
  if (!handler) return;

  const reply = (detail) => {
    window.dispatchEvent(new CustomEvent('orvane-bridge-reply', { detail }));
  };

  // The shell's reply cannot carry an array buffer, so bytes come as base64 and are
  // decoded here; the page receives the buffer itself (WebKit clones it into the page's
  // world), with no text of megabytes to parse or decode there.
  const fromBase64 = typeof Uint8Array.fromBase64 === 'function'
    ? (text) => Uint8Array.fromBase64(text)
    : (text) => {
      const binary = atob(text);
      const bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
      return bytes;
    };

  // Large bytes come first as binary, when the shell's web-process extension is loaded: it
  // calls this function of the relay's world (page scripts cannot see it) with the chunk's
  // id and an array buffer holding the bytes, before the answer naming that id.
  // Chunks are claimed as soon as their answer comes; a few at most wait here.
  const chunks = new Map();
  const release = (buffer) => {
    // Detaching frees the megabytes at once instead of at the next collection.
    try { buffer.transfer(0); } catch {}
  };
  Object.defineProperty(window, 'orvaneBridgeChunk', {
    value: (id, buffer) => {
      if (typeof id !== 'number' || !(buffer instanceof ArrayBuffer)) return false;
      chunks.set(id, buffer);
      for (const [old, kept] of chunks) {
        if (chunks.size <= 8) break;
        chunks.delete(old);
        release(kept);
      }
      return true;
    },
  });

  // An answer that carries bytes is the text
  //   U+0001 field U+0001 JSON text of the value without them U+0001 base64
  // or, for large bytes, the object {bytes: base64, field, json} or {chunk: id, field, json}
  // (field and JSON text empty when the bytes are the whole value); any other answer is the
  // value's JSON text, spliced into the reply unparsed.
  const MARK = '\u0001';
  const withBytes = (idText, field, json, bytes, via) => ({
    reply: '{"id":' + idText + ',"ok":true,"value":' + (field === '' ? 'null' : json) + '}',
    bytes,
    field: field === '' ? null : field,
    via,
  });
  const withText = (idText, field, json, base64) => withBytes(idText, field, json, fromBase64(base64).buffer, 'text');
  const answered = (idText, answer) => {
    if (answer !== null && typeof answer === 'object' && typeof answer.chunk === 'number') {
      const bytes = chunks.get(answer.chunk);
      if (bytes === undefined) throw new Error('the shell named bytes that did not arrive');
      chunks.delete(answer.chunk);
      return withBytes(idText, String(answer.field), String(answer.json), bytes, 'extension');
    }
    if (answer !== null && typeof answer === 'object' && typeof answer.bytes === 'string') {
      return withText(idText, String(answer.field), String(answer.json), answer.bytes);
    }
    if (typeof answer !== 'string') throw new Error('the shell sent an answer of an unknown form');
    if (!answer.startsWith(MARK)) return '{"id":' + idText + ',"ok":true,"value":' + answer + '}';
    const second = answer.indexOf(MARK, 1);
    const third = answer.lastIndexOf(MARK);
    if (second < 0 || third <= second) throw new Error('the shell sent bytes in an unknown form');
    return withText(idText, answer.slice(1, second), answer.slice(second + 1, third), answer.slice(third + 1));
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
    const failed = (error) =>
      reply(JSON.stringify({
        id,
        ok: false,
        error: String(error && error.message !== undefined ? error.message : error),
      }));
    handler.postMessage(message).then((answer) => {
      let detail;
      try {
        detail = answered(JSON.stringify(id), answer);
      } catch (error) {
        failed(error);
        return;
      }
      reply(detail);
      // The page's listeners have their copy of the bytes (the detail is cloned into
      // their world when they read it, during the dispatch).
      if (detail.via === 'extension') release(detail.bytes);
    }, failed);
  });
})();
