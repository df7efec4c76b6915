import { beforeEach, describe, expect, it, vi } from 'vitest';
import { resetFakes } from '../testing/reset';
import { answerWith, failWith, NativeHttpError, requests } from '../testing/fake-http';
import { holdSecrets, secrets } from '../testing/fake-secrets';
import { percentEncode } from './percent-encode';
import { ApiError, apiRequest } from './request';
import { saveSettings } from './settings';
import { storeToken, TOKEN_KEY } from './token-store';

vi.mock('../native/http', () => import('../testing/fake-http'));
vi.mock('../native/secrets', () => import('../testing/fake-secrets'));

beforeEach(resetFakes);

describe('apiRequest', () => {
  it('sends a GET to the current base with no headers and no body', async () => {
    answerWith({ status: 200, body: { ok: 1 } });
    expect(await apiRequest('/api/x?y=1')).toEqual({ ok: 1 });
    saveSettings({ apiBase: 'https://svc.test/' });
    await apiRequest('/api/z');
    expect(requests).toEqual([
      { url: 'http://localhost:3000/api/x?y=1', method: 'GET', headers: {}, body: undefined },
      { url: 'https://svc.test/api/z', method: 'GET', headers: {}, body: undefined },
    ]);
  });

  it('sends a body as UTF-8 JSON with content-type, leaving out absent members', async () => {
    await apiRequest('/api/p', { method: 'POST', body: { a: 'ü€', b: undefined, c: null } });
    expect(requests[0]).toEqual({
      url: 'http://localhost:3000/api/p',
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: '{"a":"ü€","c":null}',
    });
  });

  it('adds the bearer token only with auth on and a token stored', async () => {
    await apiRequest('/api/a', { auth: true });
    storeToken('tok-1');
    await apiRequest('/api/a', { auth: true });
    await apiRequest('/api/a');
    expect(requests.map((r) => r.headers)).toEqual([{}, { authorization: 'Bearer tok-1' }, {}]);
  });

  it('holds an authorised request until the credential store has answered at start-up', async () => {
    secrets.set(TOKEN_KEY, 'stored-tok');
    const release = holdSecrets('get');
    const pending = apiRequest('/api/a', { auth: true });
    await new Promise((settle) => setTimeout(settle, 0));
    expect(requests).toHaveLength(0);
    release();
    await pending;
    expect(requests.map((r) => r.headers)).toEqual([{ authorization: 'Bearer stored-tok' }]);
  });

  it.each([
    [401, 'Unauthorized', { error: 'bad token' }, '401 Unauthorized — bad token'],
    [404, 'Not Found', { error: '' }, '404 Not Found'],
    [500, 'Internal Server Error', '<html>oops</html>', '500 Internal Server Error'],
    [502, 'Bad Gateway', undefined, '502 Bad Gateway'],
    [409, 'Conflict', { error: { nested: true } }, '409 Conflict'],
    [599, '', { error: 'odd' }, '599  — odd'],
    [599, '', undefined, '599 '],
  ])('fails %i with an ApiError reading %j', async (status, statusText, body, message) => {
    answerWith({ status, statusText, body });
    const error = await apiRequest('/api/e').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ status, message });
  });

  it('keeps the status text of an error whose body cannot be read', async () => {
    answerWith({ status: 503, statusText: 'Service Unavailable', body: { error: 'x' }, bodyFails: true });
    await expect(apiRequest('/api/e')).rejects.toMatchObject({ status: 503, message: '503 Service Unavailable' });
  });

  it.each([
    ['a 204 without body', { status: 204, statusText: 'No Content' }],
    ['a 200 that is not JSON', { status: 200, body: 'hello' }],
  ])('fails %s as an unreadable success without status', async (_, answer) => {
    answerWith(answer);
    const error = await apiRequest('/api/x').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(SyntaxError);
    expect(error).not.toHaveProperty('status');
  });

  it('passes a refusal or a failed body read of a success on as the shell reported it', async () => {
    failWith('URL not allowed: https://evil.test/api/x');
    await expect(apiRequest('/api/x')).rejects.toEqual(new NativeHttpError('URL not allowed: https://evil.test/api/x'));
    answerWith({ status: 200, body: {}, bodyFails: true });
    await expect(apiRequest('/api/x')).rejects.toBeInstanceOf(NativeHttpError);
  });
});

describe('percentEncode', () => {
  it.each([
    ['^GSPC', '%5EGSPC'],
    ['CL=F', 'CL%3DF'],
    [' a b ', '%20a%20b%20'],
    ["AZaz09-_.!~*'()", "AZaz09-_.!~*'()"],
    ['a/b?c&d#e,f+g%', 'a%2Fb%3Fc%26d%23e%2Cf%2Bg%25'],
    ['é€😀', '%C3%A9%E2%82%AC%F0%9F%98%80'],
    ['\uD800', '%EF%BF%BD'],
  ])('encodes %j as %j', (text, encoded) => {
    expect(percentEncode(text)).toBe(encoded);
  });
});
