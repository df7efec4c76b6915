// Script text for WebDriver's execute-async, as ui/native/bridge.ts and http.ts work.
//   replyOf(detail): the reply of a reply event, its bytes (a reply that carries them has
//     {reply: JSON text, bytes: ArrayBuffer, field}) put in place as a Uint8Array.
//   call(op, args): a promise over the bridge's window events.
//   fetchBytes(request): one whole request: open, send (which answers the first chunk,
//     a small body whole), read the rest; {head, body: Uint8Array, calls: ops called}.
export const replyOf = `
  const replyOf = (detail) => {
    if (typeof detail === 'string') return JSON.parse(detail);
    const reply = JSON.parse(detail.reply);
    if (!reply.ok) return reply;
    const bytes = new Uint8Array(detail.bytes);
    if (detail.field === null) reply.value = bytes; else reply.value[detail.field] = bytes;
    return reply;
  };
`;

export const pageCall = `
  ${replyOf}
  const calls = [];
  const call = (op, args) => new Promise((resolve, reject) => {
    const id = 'page-' + Math.random();
    calls.push(op);
    window.addEventListener('orvane-bridge-reply', function onReply(event) {
      const reply = replyOf(event.detail);
      if (reply.id !== id) return;
      window.removeEventListener('orvane-bridge-reply', onReply);
      reply.ok ? resolve(reply.value) : reject(new Error(reply.error));
    });
    window.dispatchEvent(new CustomEvent('orvane-bridge-call', { detail: JSON.stringify({ id, op, args }) }));
  });
  const fetchBytes = async (request) => {
    const before = calls.length;
    const rid = await call('http.fetch', { method: 'GET', headers: [], data: null, ...request });
    const head = await call('http.fetch_send', { rid });
    const parts = [head.body.subarray(0, -1)];
    if (head.body[head.body.length - 1] !== 1) {
      let next = call('http.fetch_read_body', { rid: head.rid });
      for (;;) {
        const chunk = await next;
        // As http.ts does: the next chunk is asked for before this one is kept.
        next = chunk[chunk.length - 1] === 1 ? undefined : call('http.fetch_read_body', { rid: head.rid });
        if (!next) break;
        parts.push(chunk.subarray(0, -1));
      }
    }
    const body = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const p of parts) { body.set(p, at); at += p.length; }
    return { head, body, calls: calls.slice(before) };
  };
`;
