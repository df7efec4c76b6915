// The one road to the service: builds the URL from the settings, adds the JSON and
// authorisation headers, sends through the shell's HTTP client (never the web view's
// fetch) and turns the answer into a parsed JSON value or a failure. Keeps no state.
import { NativeHttpError, nativeFetch, type NativeRequestInit, type NativeResponse } from '../native/http';
import { apiBaseUrl } from './settings';
import { initTokenStore, isTokenStoreReady, loadToken } from './token-store';
import { isPlainObject } from './value-guards';

export interface RequestOptions {
  method?: string;
  /** Sent as JSON when neither null nor undefined; undefined members are left out. */
  body?: unknown;
  /** Attach "authorization: Bearer <token>" when a token is stored. */
  auth?: boolean;
  /**
   * Attach this token instead of the stored one, without waiting for the credential store:
   * for a call about a token that is no longer the stored one (sign-out).
   */
  bearer?: string;
  /** The call answers 204 No Content: a success answer yields undefined, its body unread. */
  noContent?: boolean;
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

/** A success answer whose JSON value is not of the kind the call needs. */
export class UnexpectedAnswerError extends Error {
  override name = 'UnexpectedAnswerError';

  constructor() {
    super('Unexpected answer from the service');
  }
}

/**
 * The text a view shows for a failed request, or undefined for a failure that carries no
 * display message (a refusal or transport failure of the shell), where views show their own.
 */
export function displayMessage(error: unknown): string | undefined {
  if (error instanceof NativeHttpError || !(error instanceof Error)) return undefined;
  return error.message || undefined;
}

const encoder = new TextEncoder();

/**
 * Sends one request to the service. Fails with ApiError on an error status, with the JSON
 * parser's error for a success answer that is not JSON (204 included, unless the call says
 * noContent), and with the shell's error for a refused URL or a transport failure.
 */
export async function apiRequest<T = unknown>(path: string, options: RequestOptions = {}): Promise<T> {
  const url = apiBaseUrl() + path;
  const headers: Record<string, string> = {};
  const hasBody = options.body !== undefined && options.body !== null;
  if (hasBody) headers['content-type'] = 'application/json';
  if (options.bearer) {
    headers['authorization'] = `Bearer ${options.bearer}`;
  } else if (options.auth) {
    // At start-up the credential store may not have answered yet; going without the token
    // would turn a signed-in user's first requests into 401s.
    if (!isTokenStoreReady()) await initTokenStore();
    const token = loadToken();
    if (token) headers['authorization'] = `Bearer ${token}`;
  }
  const init: NativeRequestInit = { method: options.method ?? 'GET', headers };
  if (hasBody) init.body = encoder.encode(JSON.stringify(options.body));
  const response = await nativeFetch(url, init);
  if (response.status >= 200 && response.status <= 299) {
    if (options.noContent) return undefined as T;
    return JSON.parse(await response.text()) as T;
  }
  throw new ApiError(response.status, response.statusText, await readErrorText(response));
}

/** The service's `error` text of a failed answer, or undefined when the body has none. */
async function readErrorText(response: NativeResponse): Promise<string | undefined> {
  try {
    const parsed: unknown = JSON.parse(await response.text());
    if (!isPlainObject(parsed)) return undefined;
    const error = parsed.error;
    return typeof error === 'string' && error !== '' ? error : undefined;
  } catch {
    return undefined;
  }
}
