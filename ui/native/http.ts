// fetch-like access to the shell's native HTTP client, the interface's only network
// path. Over the bridge: http.fetch opens a request, http.fetch_send performs it and
// answers the head with the body's first chunk (a small body comes whole),
// http.fetch_read_body pulls the rest chunk by chunk, and the two cancel operations drop
// a request or its body. Request bodies go as base64 text; answered chunks arrive as
// bytes, each ending in a flag byte: 0 more follows, 1 the body has ended.
import { bytesToBase64 } from './base64';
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
  /** The id of the rest of the body; null when `body` ended it. */
  rid: number | null;
  /** The first chunk: data bytes and the flag byte. */
  body: Uint8Array;
}

const CANCELLED = 'Request cancelled';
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

function isChunk(value: unknown): value is Uint8Array {
  return value instanceof Uint8Array && value.length > 0;
}

/** The chunks' data bytes (each without its flag byte) as one array. */
function joined(parts: Uint8Array[]): Uint8Array {
  if (parts.length === 1) return parts[0]!;
  const body = new Uint8Array(parts.reduce((total, part) => total + part.length, 0));
  let at = 0;
  for (const part of parts) {
    body.set(part, at);
    at += part.length;
  }
  return body;
}

/** Reads the rest of a body after its first chunk's data. */
async function readBody(bodyRid: number, first: Uint8Array, signal?: AbortSignal): Promise<Uint8Array> {
  const parts: Uint8Array[] = first.length > 0 ? [first] : [];
  const read = () => {
    const pending = invoke<unknown>('http.fetch_read_body', { rid: bodyRid });
    pending.catch(() => {}); // reported where it is awaited; unawaited once the body is dropped
    return pending;
  };
  let next: Promise<unknown> | undefined = read();
  for (;;) {
    checkSignal(signal, 'http.fetch_cancel_body', bodyRid);
    let chunk: unknown;
    try {
      chunk = await next;
    } catch (error) {
      forget('http.fetch_cancel_body', bodyRid);
      throw new NativeHttpError(textOf(error));
    }
    if (!isChunk(chunk)) {
      forget('http.fetch_cancel_body', bodyRid);
      throw new NativeHttpError('the shell sent a body chunk that is not bytes');
    }
    const flag = chunk[chunk.length - 1];
    // Ask for the next chunk before keeping this one, so that the shell prepares it
    // meanwhile; only while data follows, as after the end there is no body left to read.
    next = flag !== END_OF_BODY ? read() : undefined;
    // The end flag stands alone: its data bytes, if any, are not kept.
    if (flag === END_OF_BODY) break;
    if (chunk.length > 1) parts.push(chunk.subarray(0, chunk.length - 1));
  }
  return parts.length === 0 ? new Uint8Array(0) : joined(parts);
}

const encoder = new TextEncoder();
// One decoder for every answer: each TextDecoder holds engine memory that only a garbage
// collection gives back, and a whole-body decode keeps no state between calls.
const decoder = new TextDecoder();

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
    head = await call<SentHead>('http.fetch_send', { rid });
  } finally {
    init.signal?.removeEventListener('abort', onAbort);
  }
  const first = head.body;
  if (!isChunk(first)) {
    if (typeof head.rid === 'number') forget('http.fetch_cancel_body', head.rid);
    throw new NativeHttpError('the shell sent a response without its first body chunk');
  }
  const data = first.subarray(0, first.length - 1);
  const ended = first[first.length - 1] === END_OF_BODY;
  const bodyRid = head.rid;
  let bodyRead: Promise<Uint8Array> | undefined;
  if (ended) {
    bodyRead = Promise.resolve(data);
  } else if (typeof bodyRid !== 'number') {
    throw new NativeHttpError('the shell sent a response without a body');
  } else {
    checkSignal(init.signal, 'http.fetch_cancel_body', bodyRid);
  }
  const bytes = () => (bodyRead ??= readBody(bodyRid!, data, init.signal));
  return {
    status: head.status,
    statusText: head.statusText,
    url: head.url,
    headers: head.headers,
    bytes,
    text: async () => decoder.decode(await bytes()),
  };
}
