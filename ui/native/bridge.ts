// The page side of the shell's command bridge. Calls go to the relay script that the
// shell injects into an isolated world; it forwards them with the caller's frame facts
// and answers with a reply event. The protocol is written down in shell/core/BRIDGE.md.

export type BridgeCall = (op: string, args: unknown) => Promise<unknown>;

const CALL_EVENT = 'orvane-bridge-call';
const REPLY_EVENT = 'orvane-bridge-reply';

/** A reply that carries bytes: the reply's JSON text, and the bytes of its value or of one member. */
interface BytesReply {
  reply: string;
  bytes: ArrayBuffer;
  field: string | null;
}

interface ReplyMessage {
  id: number;
  ok: boolean;
  value?: unknown;
  error?: string;
}

function isBytesReply(detail: unknown): detail is BytesReply {
  if (detail === null || typeof detail !== 'object') return false;
  const d = detail as Partial<BytesReply>;
  return (
    typeof d.reply === 'string' && d.bytes instanceof ArrayBuffer && (d.field === null || typeof d.field === 'string')
  );
}

/** The reply of a reply event's detail; bytes become a Uint8Array over the buffer (no copy). */
function readReply(detail: unknown): ReplyMessage | undefined {
  const text = typeof detail === 'string' ? detail : isBytesReply(detail) ? detail.reply : undefined;
  if (text === undefined) return undefined;
  let reply: ReplyMessage;
  try {
    reply = JSON.parse(text) as ReplyMessage;
  } catch {
    return undefined;
  }
  if (!isBytesReply(detail) || !reply.ok) return reply;
  const bytes = new Uint8Array(detail.bytes);
  if (detail.field === null) reply.value = bytes;
  else if (reply.value !== null && typeof reply.value === 'object')
    (reply.value as Record<string, unknown>)[detail.field] = bytes;
  return reply;
}

let nextId = 1;
const pending = new Map<number, { resolve: (v: unknown) => void; reject: (e: Error) => void }>();
let listening = false;

function listen(): void {
  if (listening) return;
  listening = true;
  window.addEventListener(REPLY_EVENT, (event) => {
    const reply = readReply((event as CustomEvent<unknown>).detail);
    if (!reply) return;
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
