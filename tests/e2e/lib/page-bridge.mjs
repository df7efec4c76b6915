// Script text for WebDriver's execute-async: defines call(op, args) in the page, a
// promise over the bridge's window events as ui/native/bridge.ts makes it.
export const pageCall = `
  const call = (op, args) => new Promise((resolve, reject) => {
    const id = 'page-' + Math.random();
    window.addEventListener('orvane-bridge-reply', function onReply(event) {
      const reply = JSON.parse(event.detail);
      if (reply.id !== id) return;
      window.removeEventListener('orvane-bridge-reply', onReply);
      reply.ok ? resolve(reply.value) : reject(new Error(reply.error));
    });
    window.dispatchEvent(new CustomEvent('orvane-bridge-call', { detail: JSON.stringify({ id, op, args }) }));
  });
`;
