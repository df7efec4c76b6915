import { afterEach, describe, expect, it, vi } from 'vitest';
import { base64ToBytes, bytesToBase64 } from './base64';
import { setBridgeForTests } from './bridge';
import { NativeHttpError, nativeFetch } from './http';

interface Call {
  op: string;
  args: Record<string, unknown>;
}

const bytes = (...values: number[]) => new Uint8Array(values);
const chunk = (data: number[], flag: number) => bytes(...data, flag);

// A shell that answers one request: its head with the first chunk (by default the whole,
// empty body), then the given body chunks in order.
function fakeShell(options: {
  open?: () => unknown;
  head?: Record<string, unknown>;
  chunks?: (Uint8Array | string | Error)[];
}) {
  const calls: Call[] = [];
  const chunks = [...(options.chunks ?? [])];
  setBridgeForTests(async (op, args) => {
    calls.push({ op, args: args as Record<string, unknown> });
    switch (op) {
      case 'http.fetch':
        return options.open ? options.open() : 7;
      case 'http.fetch_send':
        return {
          status: 200,
          statusText: 'OK',
          url: 'u',
          headers: [['content-type', 'x']],
          ...(options.chunks ? { rid: 8, body: chunk([], 0) } : { rid: null, body: chunk([], 1) }),
          ...options.head,
        };
      case 'http.fetch_read_body': {
        const next = chunks.shift();
        if (next instanceof Error) throw next;
        return next ?? chunk([], 1);
      }
      default:
        return null;
    }
  });
  return calls;
}

afterEach(() => setBridgeForTests());

describe('nativeFetch', () => {
  it('opens with an absolute URL, lower-case header names and the body as base64', async () => {
    const calls = fakeShell({});
    await nativeFetch('/api/auth/token', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: 'Bearer t' },
      body: '{"email":"é"}',
    });
    const open = calls[0]!;
    expect(open.op).toBe('http.fetch');
    expect(open.args.url).toBe(`${window.location.origin}/api/auth/token`);
    expect(open.args.method).toBe('POST');
    expect(open.args.headers).toEqual([
      ['content-type', 'application/json'],
      ['authorization', 'Bearer t'],
    ]);
    expect(new TextDecoder().decode(base64ToBytes(open.args.data as string))).toBe('{"email":"é"}');
    expect(calls[1]).toEqual({ op: 'http.fetch_send', args: { rid: 7 } });
  });

  it('sends no body as null and byte bodies unchanged', async () => {
    let calls = fakeShell({});
    await nativeFetch('http://localhost:3000/api/x');
    expect(calls[0]!.args).toMatchObject({
      method: 'GET',
      url: 'http://localhost:3000/api/x',
      headers: [],
      data: null,
    });
    calls = fakeShell({});
    await nativeFetch('http://localhost:3000/api/x', { method: 'PUT', body: bytes(0, 255, 10) });
    expect(base64ToBytes(calls[0]!.args.data as string)).toEqual(bytes(0, 255, 10));
  });

  it('answers the head and reads the body chunk by chunk until the end flag', async () => {
    const calls = fakeShell({
      head: { status: 404, statusText: 'Not Found', url: 'http://localhost:3000/final', body: chunk([104], 0) },
      // A flag other than 1 marks data; the data of the end chunk is not kept.
      chunks: [chunk([105], 0), chunk([], 0), chunk([33], 2), chunk([63, 63], 1)],
    });
    const response = await nativeFetch('http://localhost:3000/x');
    expect(response.status).toBe(404);
    expect(response.statusText).toBe('Not Found');
    expect(response.url).toBe('http://localhost:3000/final');
    expect(response.headers).toEqual([['content-type', 'x']]);
    expect(await response.text()).toBe('hi!');
    expect(Array.from(await response.bytes())).toEqual([104, 105, 33]); // read once, kept
    expect(calls.filter((c) => c.op === 'http.fetch_read_body')).toHaveLength(4);
    expect(calls.every((c) => c.op !== 'http.fetch_read_body' || c.args.rid === 8)).toBe(true);
  });

  it('takes a whole body that came with the head, flag 1 after its data, without reading', async () => {
    const calls = fakeShell({ head: { rid: null, body: chunk([...new TextEncoder().encode('{"a":1}')], 1) } });
    const response = await nativeFetch('http://localhost:3000/x');
    expect(await response.text()).toBe('{"a":1}');
    expect(calls.map((c) => c.op)).toEqual(['http.fetch', 'http.fetch_send']);
  });

  it('fails a response whose send answer has no first chunk, dropping its body', async () => {
    for (const body of [undefined, 'AAE=', new Uint8Array(0)]) {
      const calls = fakeShell({ head: { rid: 8, body } });
      await expect(nativeFetch('http://localhost:3000/x')).rejects.toBeInstanceOf(NativeHttpError);
      expect(calls.at(-1)).toEqual({ op: 'http.fetch_cancel_body', args: { rid: 8 } });
    }
  });

  it('decodes every answer with the same decoder, malformed bytes as replacement characters', async () => {
    const built = vi.spyOn(globalThis, 'TextDecoder');
    try {
      const texts = [];
      for (const body of [
        [0x68, 0xc3, 0xa9],
        [0xff, 0x61],
        [0xe2, 0x82],
      ]) {
        fakeShell({ head: { rid: null, body: chunk(body, 1) } });
        texts.push(await (await nativeFetch('http://localhost:3000/x')).text());
      }
      expect(texts).toEqual(['hé', '\ufffda', '\ufffd']);
      expect(built).not.toHaveBeenCalled();
    } finally {
      built.mockRestore();
    }
  });

  it('turns a refusal into a failure that carries text only', async () => {
    fakeShell({
      open: () => {
        throw new Error('http.fetch: URL not allowed by the HTTP allow-list: https://evil.test/api');
      },
    });
    const failure = await nativeFetch('https://evil.test/api').catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(NativeHttpError);
    expect((failure as Error).message).toContain('https://evil.test/api');
    expect(failure).not.toHaveProperty('status');
  });

  it('drops the body in the shell when a read fails', async () => {
    const calls = fakeShell({ chunks: [chunk([1], 0), new Error('reading the response body failed: closed')] });
    const response = await nativeFetch('http://localhost:3000/x');
    await expect(response.bytes()).rejects.toThrow(new NativeHttpError('reading the response body failed: closed'));
    expect(calls.at(-1)).toEqual({ op: 'http.fetch_cancel_body', args: { rid: 8 } });
  });

  it('asks for the next chunk before decoding this one, one read at a time, none after the end', async () => {
    // The shell refuses a second waiting read of a body, and has no body after its end.
    let waiting = 0;
    let mostWaiting = 0;
    const chunks = [chunk([2], 0), chunk([3], 0), chunk([], 1)];
    const reads: string[] = [];
    setBridgeForTests(async (op) => {
      if (op === 'http.fetch') return 7;
      if (op === 'http.fetch_send')
        return { status: 200, statusText: 'OK', url: 'u', headers: [], rid: 8, body: chunk([1], 0) };
      if (op !== 'http.fetch_read_body') return null;
      reads.push(op);
      mostWaiting = Math.max(mostWaiting, ++waiting);
      await new Promise((resolve) => setTimeout(resolve, 1));
      waiting--;
      const next = chunks.shift();
      if (next === undefined) throw new Error('http.fetch_read_body: no response body 8');
      return next;
    });
    const response = await nativeFetch('http://localhost:3000/x');
    expect(Array.from(await response.bytes())).toEqual([1, 2, 3]);
    expect(reads).toHaveLength(3);
    expect(mostWaiting).toBe(1);

    // A chunk that is not bytes (base64 text, say): no further read, and the body is dropped.
    const calls = fakeShell({ chunks: [chunk([9], 0), 'AAA=', chunk([9], 0)] });
    const broken = await nativeFetch('http://localhost:3000/x');
    await expect(broken.bytes()).rejects.toBeInstanceOf(NativeHttpError);
    expect(calls.map((c) => c.op).slice(2)).toEqual([
      'http.fetch_read_body',
      'http.fetch_read_body',
      'http.fetch_cancel_body',
    ]);
  });

  it('cancels through an abort signal', async () => {
    const controller = new AbortController();
    const calls = fakeShell({ chunks: [chunk([1], 0), chunk([2], 0)] });
    const response = await nativeFetch('http://localhost:3000/x', { signal: controller.signal });
    controller.abort();
    await expect(response.bytes()).rejects.toThrow('Request cancelled');
    expect(calls.at(-1)).toEqual({ op: 'http.fetch_cancel_body', args: { rid: 8 } });

    controller.abort();
    await expect(nativeFetch('http://localhost:3000/x', { signal: controller.signal })).rejects.toThrow(
      'Request cancelled',
    );
  });

  it('refuses a URL that cannot be resolved without asking the shell', async () => {
    const calls = fakeShell({});
    await expect(nativeFetch('http://[bad')).rejects.toBeInstanceOf(NativeHttpError);
    expect(calls).toHaveLength(0);
  });
});

describe('base64', () => {
  it('round-trips every byte value and large bodies', () => {
    const all = new Uint8Array(256).map((_, i) => i);
    expect(base64ToBytes(bytesToBase64(all))).toEqual(all);
    const large = new Uint8Array(300_000).map((_, i) => (i * 7) & 255);
    const decoded = base64ToBytes(bytesToBase64(large));
    expect(decoded.length).toBe(large.length);
    expect(decoded.every((v, i) => v === large[i])).toBe(true);
    expect(bytesToBase64(new TextEncoder().encode('foobar'))).toBe('Zm9vYmFy');
  });
});
