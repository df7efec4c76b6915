/**
 * The address as the browser would resolve it, when it is an absolute http or https URL;
 * undefined otherwise. Parsing first means entity-decoded, padded or tab-split schemes
 * ("java\tscript:") are judged as the browser would see them, and a relative address,
 * which has nothing to resolve against, is refused.
 */
export function webAddress(value: string | null | undefined): string | undefined {
  if (typeof value !== 'string') return undefined;
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return undefined;
  }
  return url.protocol === 'http:' || url.protocol === 'https:' ? url.href : undefined;
}
