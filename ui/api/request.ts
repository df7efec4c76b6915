// The one road to the service: builds the URL from the settings, adds the JSON and
// authorisation headers, sends through the shell's HTTP client (never the web view's
// fetch) and turns the answer into a parsed JSON value or a failure. Keeps no state.
import { nativeFetch, type NativeRequestInit, type NativeResponse } from '../native/http';
import { apiBaseUrl } from './settings';
import { loadToken } from './token-store';

export interface RequestOptions {
  method?: string;
  /** Sent as JSON when neither null nor undefined; undefined members are left out. */
  body?: unknown;
  /** Attach "authorization: Bearer <token>" when a token is stored. */
  auth?: boolean;
}

/** An answer whose status lies outside 200–299. */
export class ApiError extends Error {
  override name = 'ApiError';
  readonly status: number;

  constructor(status: number, statusText: string, errorText?: string) {
    super(`${status} ${statusText}` + (errorText ? ` — ${errorText}` : ''));
    this.status = status;
  }
}

const encoder = new TextEncoder();

/**
 * Sends one request to the service. Fails with ApiError on an error status, with the JSON
 * parser's error for a success answer that is not JSON (204 included), and with the shell's
 * error for a refused URL or a transport failure.
 */
export async function apiRequest<T = unknown>(path: string, options: RequestOptions = {}): Promise<T> {
  const url = apiBaseUrl() + path;
  const headers: Record<string, string> = {};
  const hasBody = options.body !== undefined && options.body !== null;
  if (hasBody) headers['content-type'] = 'application/json';
  if (options.auth) {
    const token = loadToken();
    if (token) headers['authorization'] = `Bearer ${token}`;
  }
  const init: NativeRequestInit = { method: options.method ?? 'GET', headers };
  if (hasBody) init.body = encoder.encode(JSON.stringify(options.body));
  const response = await nativeFetch(url, init);
  if (response.status >= 200 && response.status <= 299) {
    return JSON.parse(await response.text()) as T;
  }
  throw new ApiError(response.status, response.statusText, await readErrorText(response));
}

/** The service's `error` text of a failed answer, or undefined when the body has none. */
async function readErrorText(response: NativeResponse): Promise<string | undefined> {
  try {
    const parsed: unknown = JSON.parse(await response.text());
    if (typeof parsed !== 'object' || parsed === null) return undefined;
    const error = (parsed as { error?: unknown }).error;
    return typeof error === 'string' && error !== '' ? error : undefined;
  } catch {
    return undefined;
  }
}
