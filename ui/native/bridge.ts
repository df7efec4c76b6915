// The page side of the shell's command bridge. Calls go to the relay script that the
// shell injects into an isolated world; it forwards them with the caller's frame facts
// and answers with a reply event. The protocol is written down in shell/core/BRIDGE.md.

export type BridgeCall = (op: string, args: unknown) => Promise<unknown>;

const CALL_EVENT = 'orvane-bridge-call';
const REPLY_EVENT = 'orvane-bridge-reply';

interface ReplyMessage {
  id: number;
  ok: boolean;
  value?: unknown;
  error?: string;
}

let nextId = 1;
const pending = new Map<number, { resolve: (v: unknown) => void; reject: (e: Error) => void }>();
let listening = false;

function listen(): void {
  if (listening) return;
  listening = true;
  window.addEventListener(REPLY_EVENT, (event) => {
    const detail = (event as CustomEvent<unknown>).detail;
    if (typeof detail !== 'string') return;
    let reply: ReplyMessage;
    try {
      reply = JSON.parse(detail) as ReplyMessage;
    } catch {
      return;
    }
    const waiter = pending.get(reply.id);
    if (!waiter) return;
    pending.delete(reply.id);
    if (reply.ok) waiter.resolve(reply.value);
    else waiter.reject(new Error(reply.error ?? 'native call failed'));
  });
}

const relayCall: BridgeCall = (op, args) => {
  listen();
  const id = nextId++;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    window.dispatchEvent(new CustomEvent(CALL_EVENT, { detail: JSON.stringify({ id, op, args }) }));
  });
};

let current: BridgeCall = relayCall;

/** Calls one native operation; rejects with the shell's text when refused or failed. */
export function invoke<T = unknown>(op: string, args: unknown = {}): Promise<T> {
  return current(op, args) as Promise<T>;
}

/** Tests replace the bridge at this seam; pass nothing to restore the real one. */
export function setBridgeForTests(fake?: BridgeCall): void {
  current = fake ?? relayCall;
}
