// Finding the columns of an imported file by their header names, whatever case, spacing or
// synonym the program that wrote it used.

/** "Cost Basis", "cost_basis" and " COST-BASIS " all read as "cost basis"; "(USD)" and the like go. */
export function headerKey(name: string): string {
  return name
    .toLowerCase()
    .replace(/\(.*?\)/g, ' ')
    .replace(/[_\-./]+/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
}

/**
 * The index of each wanted column in a header row, found by its synonyms (already in
 * headerKey form); a column the header lacks is absent. The first matching column wins.
 */
export function findColumns<K extends string>(
  header: readonly string[],
  synonyms: Record<K, readonly string[]>,
): Partial<Record<K, number>> {
  const keys = header.map(headerKey);
  const found: Partial<Record<K, number>> = {};
  for (const column of Object.keys(synonyms) as K[]) {
    const index = keys.findIndex((key) => synonyms[column].includes(key));
    if (index >= 0) found[column] = index;
  }
  return found;
}

export const UNKNOWN_LAYOUT = 'Unknown column layout';
