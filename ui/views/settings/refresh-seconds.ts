// What the refresh-interval field stores as it is edited: the text read as a number, with
// 30 for an entry that gives no number or gives 0. Values below 15 stay as typed; the
// alert engine never runs faster than every 15 s whatever is stored.
export const DEFAULT_REFRESH_SECONDS = 30;

export function editedRefreshSeconds(text: string): number {
  const value = Number(text);
  return Number.isFinite(value) && value !== 0 ? value : DEFAULT_REFRESH_SECONDS;
}
