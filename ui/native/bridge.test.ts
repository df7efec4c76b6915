import { afterEach, describe, expect, it } from 'vitest';
import { invoke } from './bridge';
import { openUrl } from './opener';

// A stand-in for the shell's relay: answers each call event with a reply event.
function installRelay(answer: (call: { id: unknown; op: string; args: unknown }) => object) {
  const onCall = (event: Event) => {
    const call = JSON.parse((event as CustomEvent<string>).detail);
    const reply = { id: call.id, ...answer(call) };
    window.dispatchEvent(new CustomEvent('orvane-bridge-reply', { detail: JSON.stringify(reply) }));
  };
  window.addEventListener('orvane-bridge-call', onCall);
  return () => window.removeEventListener('orvane-bridge-call', onCall);
}

let remove: () => void = () => {};
afterEach(() => remove());

describe('bridge protocol', () => {
  it('sends JSON text {id, op, args} and resolves with the reply value', async () => {
    const seen: unknown[] = [];
    remove = installRelay((call) => {
      seen.push(call);
      return { ok: true, value: { echoed: call.args } };
    });
    await expect(invoke('notification.notify', { title: 'T' })).resolves.toEqual({
      echoed: { title: 'T' },
    });
    expect(seen).toEqual([{ id: expect.any(Number), op: 'notification.notify', args: { title: 'T' } }]);
  });

  it('rejects with the shell text and keeps concurrent calls apart', async () => {
    remove = installRelay((call) =>
      call.op === 'bad.op' ? { ok: false, error: 'bad.op not allowed' } : { ok: true, value: call.op },
    );
    const [a, b] = [invoke('a.op'), invoke('bad.op')];
    await expect(a).resolves.toBe('a.op');
    await expect(b).rejects.toThrow('bad.op not allowed');
  });

  it('ignores replies that are not its own or not JSON', async () => {
    remove = installRelay(() => ({ ok: true, value: 1 }));
    window.dispatchEvent(new CustomEvent('orvane-bridge-reply', { detail: 'not json' }));
    window.dispatchEvent(new CustomEvent('orvane-bridge-reply', { detail: '{"id":-5,"ok":true}' }));
    await expect(invoke('x.y')).resolves.toBe(1);
  });

  it('takes bytes from a reply that carries them, as the value or one member of it', async () => {
    const buffer = (...values: number[]) => new Uint8Array(values).buffer;
    const detail = (call: { id: unknown; op: string }) =>
      call.op === 'read'
        ? { reply: JSON.stringify({ id: call.id, ok: true, value: null }), bytes: buffer(1, 2, 0), field: null }
        : call.op === 'send'
          ? {
              reply: JSON.stringify({ id: call.id, ok: true, value: { status: 200 } }),
              bytes: buffer(7, 1),
              field: 'body',
            }
          : { reply: JSON.stringify({ id: call.id, ok: false, error: 'gone' }), bytes: buffer(9), field: null };
    const onCall = (event: Event) => {
      const call = JSON.parse((event as CustomEvent<string>).detail);
      window.dispatchEvent(new CustomEvent('orvane-bridge-reply', { detail: detail(call) }));
    };
    window.addEventListener('orvane-bridge-call', onCall);
    remove = () => window.removeEventListener('orvane-bridge-call', onCall);
    await expect(invoke('read')).resolves.toEqual(new Uint8Array([1, 2, 0]));
    await expect(invoke('send')).resolves.toEqual({ status: 200, body: new Uint8Array([7, 1]) });
    await expect(invoke('fail')).rejects.toThrow('gone');
  });

  it('openUrl calls opener.open_url with the address', async () => {
    let call: unknown;
    remove = installRelay((c) => {
      call = c;
      return { ok: true, value: null };
    });
    await openUrl('https://example.com/a?b=1');
    expect(call).toMatchObject({ op: 'opener.open_url', args: { url: 'https://example.com/a?b=1' } });
  });
});
