// A stand-in for ui/native/http in tests: records every request and answers from a
// handler the test sets. Used through vi.mock('../native/http', () => import(...)).
import type { NativeRequestInit, NativeResponse } from '../native/http';

export class NativeHttpError extends Error {
  override name = 'NativeHttpError';
}

export interface RecordedRequest {
  url: string;
  method: string;
  headers: Record<string, string>;
  /** The body decoded as UTF-8 text, or undefined when none was sent. */
  body: string | undefined;
}

export interface FakeAnswer {
  status: number;
  statusText?: string;
  /** A value is sent as JSON text; a string is sent as it is; undefined sends no body. */
  body?: unknown;
  /** Reading the body fails, as when the connection drops mid-answer. */
  bodyFails?: boolean;
}

type Handler = (request: RecordedRequest) => FakeAnswer | Promise<FakeAnswer>;

export const requests: RecordedRequest[] = [];
let handler: Handler = () => ({ status: 200, body: {} });

/** Answers every following request with handler; pass an answer to use it for all. */
export function answerWith(answer: Handler | FakeAnswer): void {
  handler = typeof answer === 'function' ? answer : () => answer;
}

/** Makes every following request fail as the shell's refusal or transport failure does. */
export function failWith(message: string): void {
  handler = () => {
    throw new NativeHttpError(message);
  };
}

export function resetFakeHttp(): void {
  requests.length = 0;
  handler = () => ({ status: 200, body: {} });
}

const decoder = new TextDecoder();

export async function nativeFetch(url: string, init: NativeRequestInit = {}): Promise<NativeResponse> {
  const body =
    init.body === undefined ? undefined : typeof init.body === 'string' ? init.body : decoder.decode(init.body);
  const request: RecordedRequest = { url, method: init.method ?? 'GET', headers: { ...init.headers }, body };
  requests.push(request);
  const answer = await handler(request);
  const text =
    answer.body === undefined ? '' : typeof answer.body === 'string' ? answer.body : JSON.stringify(answer.body);
  const bytes = async () => {
    if (answer.bodyFails) throw new NativeHttpError('body read failed');
    return new TextEncoder().encode(text);
  };
  return {
    status: answer.status,
    statusText: answer.statusText ?? '',
    url,
    headers: [],
    bytes,
    text: async () => decoder.decode(await bytes()),
  };
}
