// fetch-like access to the shell's native HTTP client. Seam placeholder: the HTTP client
// work replaces the body of nativeFetch; the signature is the contract the request core uses.

export interface NativeRequestInit {
  method?: string;
  /** Header names are sent lower-cased. */
  headers?: Record<string, string>;
  body?: string | Uint8Array;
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

export async function nativeFetch(_url: string, _init: NativeRequestInit = {}): Promise<NativeResponse> {
  throw new NativeHttpError('native HTTP client not available');
}
