// fetch-like access to the shell's native HTTP client, the interface's only network
// path. Over the bridge: http.fetch opens a request, http.fetch_send performs it and
// answers the head, http.fetch_read_body pulls the body chunk by chunk, and the two
// cancel operations drop a request or its body. Bytes travel as base64 text.
import { base64ToBytes, bytesToBase64 } from './base64';
import { invoke } from './bridge';

export interface NativeRequestInit {
  method?: string;
  /** Header names are sent lower-cased. */
  headers?: Record<string, string>;
  body?: string | Uint8Array;
  /** Aborting fails the request with "Request cancelled" and tells the shell to drop it. */
  signal?: AbortSignal;
}

export interface NativeResponse {
  status: number;
  /** The standard reason phrase of the status, or "" for a code without one. */
  statusText: string;
  url: string;
  headers: [string, string][];
  /** Reads the whole body; rejects when a chunk cannot be read. */
  bytes(): Promise<Uint8Array>;
  text(): Promise<string>;
}

/** A refusal or transport failure of the shell: carries its text only, no status. */
export class NativeHttpError extends Error {
  override name = 'NativeHttpError';
}

interface SentHead {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  /** The body's id; null when the whole body came along in `body`. */
  rid: number | null;
  body?: string;
}

const CANCELLED = 'Request cancelled';
/** A body up to this size that has fully arrived with the head comes in the same answer. */
const INLINE_BODY_LIMIT = 256 * 1024;
const END_OF_BODY = 1;

function textOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

async function call<T>(op: string, args: unknown): Promise<T> {
  try {
    return await invoke<T>(op, args);
  } catch (error) {
    throw new NativeHttpError(textOf(error));
  }
}

function forget(op: string, rid: number): void {
  invoke(op, { rid }).catch(() => {});
}

function absoluteUrl(url: string): string {
  try {
    return new URL(url, window.location.origin).href;
  } catch {
    throw new NativeHttpError(`invalid URL: ${url}`);
  }
}

function checkSignal(signal: AbortSignal | undefined, op: string, rid: number): void {
  if (signal?.aborted) {
    forget(op, rid);
    throw new NativeHttpError(CANCELLED);
  }
}

/**
 * The flag byte of a chunk's base64 text, read from its last four characters without
 * decoding the rest; undefined when the text is not in the shell's canonical form.
 */
function flagOf(text: string): number | undefined {
  if (text.length < 4 || text.length % 4 !== 0) return undefined;
  try {
    const tail = base64ToBytes(text.slice(-4));
    return tail[tail.length - 1];
  } catch {
    return undefined;
  }
}

async function readBody(bodyRid: number, signal?: AbortSignal): Promise<Uint8Array> {
  const parts: Uint8Array[] = [];
  let total = 0;
  const read = () => {
    const pending = invoke<string>('http.fetch_read_body', { rid: bodyRid });
    pending.catch(() => {}); // reported where it is awaited; unawaited once the body is dropped
    return pending;
  };
  let next: Promise<string> | undefined;
  for (;;) {
    checkSignal(signal, 'http.fetch_cancel_body', bodyRid);
    let chunk: Uint8Array;
    try {
      const text = await (next ??= read());
      // Ask for the next chunk before decoding this one, so that the shell prepares it
      // meanwhile; only when this one carries data (flag 0), as after the end there is
      // no body left to read.
      next = flagOf(text) === 0 ? read() : undefined;
      chunk = base64ToBytes(text);
    } catch (error) {
      forget('http.fetch_cancel_body', bodyRid);
      throw new NativeHttpError(textOf(error));
    }
    if (chunk.length === 0) {
      forget('http.fetch_cancel_body', bodyRid);
      throw new NativeHttpError('the shell sent an empty body chunk');
    }
    // The last byte is the flag: 1 ends the body (its data bytes are not kept).
    if (chunk[chunk.length - 1] === END_OF_BODY) break;
    parts.push(chunk.subarray(0, chunk.length - 1));
    total += chunk.length - 1;
  }
  if (parts.length === 1) return parts[0]!;
  const body = new Uint8Array(total);
  let at = 0;
  for (const part of parts) {
    body.set(part, at);
    at += part.length;
  }
  return body;
}

const encoder = new TextEncoder();

export async function nativeFetch(url: string, init: NativeRequestInit = {}): Promise<NativeResponse> {
  if (init.signal?.aborted) throw new NativeHttpError(CANCELLED);
  const headers = Object.entries(init.headers ?? {}).map(([name, value]) => [name.toLowerCase(), value]);
  const body = typeof init.body === 'string' ? encoder.encode(init.body) : init.body;
  const rid = await call<number>('http.fetch', {
    method: init.method ?? 'GET',
    url: absoluteUrl(url),
    headers,
    data: body === undefined ? null : bytesToBase64(body),
  });
  checkSignal(init.signal, 'http.fetch_cancel', rid);
  const onAbort = () => forget('http.fetch_cancel', rid);
  init.signal?.addEventListener('abort', onAbort, { once: true });
  let head: SentHead;
  try {
    head = await call<SentHead>('http.fetch_send', { rid, inlineBody: INLINE_BODY_LIMIT });
  } finally {
    init.signal?.removeEventListener('abort', onAbort);
  }
  const bodyRid = head.rid;
  let bodyRead: Promise<Uint8Array> | undefined;
  if (typeof head.body === 'string') {
    bodyRead = Promise.resolve(base64ToBytes(head.body));
  } else if (bodyRid === null) {
    throw new NativeHttpError('the shell sent a response without a body');
  } else {
    checkSignal(init.signal, 'http.fetch_cancel_body', bodyRid);
  }
  const bytes = () => (bodyRead ??= readBody(bodyRid!, init.signal));
  return {
    status: head.status,
    statusText: head.statusText,
    url: head.url,
    headers: head.headers,
    bytes,
    text: async () => new TextDecoder().decode(await bytes()),
  };
}
