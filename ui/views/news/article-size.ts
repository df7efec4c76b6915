/** "~2k chars" for a body of 1500 characters; undefined when the size is unknown or zero. */
export function articleSizeLabel(length: number | null | undefined): string | undefined {
  if (typeof length !== 'number' || !Number.isFinite(length) || length === 0) return undefined;
  // Math.round takes halves up, as the size is read: 1500 is ~2k.
  return `~${Math.round(length / 1000)}k chars`;
}
