// Build settings that the shell hands the interface in a read-only start-up object,
// defined by its injected script before the document's own script runs.

export interface ShellInfo {
  /** Default service origin, e.g. "http://localhost:3000"; no trailing slash. */
  serviceOrigin: string;
  version: string;
}

declare global {
  interface Window {
    orvane?: Readonly<ShellInfo>;
  }
}

/** Used when the interface runs outside the shell (a plain browser, the dev server). */
export const FALLBACK_SERVICE_ORIGIN = `http://localhost:${__LOCAL_SERVICE_PORT__}`;

export function shellInfo(): ShellInfo {
  const info = typeof window !== 'undefined' ? window.orvane : undefined;
  return {
    serviceOrigin: info?.serviceOrigin ?? FALLBACK_SERVICE_ORIGIN,
    version: info?.version ?? '',
  };
}
