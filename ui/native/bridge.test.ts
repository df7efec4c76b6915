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
