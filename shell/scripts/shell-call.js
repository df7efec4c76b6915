// Calls a native operation over the bridge protocol from an injected script. The shell
// puts this text in front of each injected script that needs it, inside its own scope.
const shellCall = (() => {
  const prefix = 'shell-' + Math.random().toString(36).slice(2) + '-';
  const pending = new Map();
  let next = 0;
  window.addEventListener('orvane-bridge-reply', (event) => {
    if (typeof event.detail !== 'string') return;
    let reply;
    try {
      reply = JSON.parse(event.detail);
    } catch {
      return;
    }
    const waiter = reply && pending.get(reply.id);
    if (!waiter) return;
    pending.delete(reply.id);
    if (reply.ok) waiter.resolve(reply.value);
    else waiter.reject(new Error(String(reply.error)));
  });
  return (op, args) =>
    new Promise((resolve, reject) => {
      const id = prefix + ++next;
      pending.set(id, { resolve, reject });
      window.dispatchEvent(
        new CustomEvent('orvane-bridge-call', { detail: JSON.stringify({ id, op, args }) }),
      );
    });
})();
