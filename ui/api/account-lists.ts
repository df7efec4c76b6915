// The account's named watchlists and the items of each. The default list's items stay at
// /api/watchlist/items (account.ts); these paths name a list by its id.
import { listMember, recordMember } from './answer-members';
import { percentEncode } from './percent-encode';
import { apiRequest, UnexpectedAnswerError } from './request';
import type { AccountWatchlist, WatchlistItem } from './account-types';

const listPath = (id: number | string) => `/api/watchlists/${percentEncode(String(id))}`;

export async function fetchAccountWatchlists(): Promise<AccountWatchlist[]> {
  return listMember<AccountWatchlist>(await apiRequest('/api/watchlists', { auth: true }), 'lists');
}

/** The list the service made or changed; an answer without one is a failure. */
function listAnswer(answer: unknown, member: string): AccountWatchlist {
  const list = recordMember<AccountWatchlist>(answer, member);
  if (!list) throw new UnexpectedAnswerError();
  return list;
}

export async function createAccountWatchlist(name: string): Promise<AccountWatchlist> {
  return listAnswer(await apiRequest('/api/watchlists', { method: 'POST', body: { name }, auth: true }), 'list');
}

export async function updateAccountWatchlist(
  id: number | string,
  changes: { name?: string; position?: number },
): Promise<AccountWatchlist> {
  const body = { name: changes.name, position: changes.position };
  return listAnswer(await apiRequest(listPath(id), { method: 'PATCH', body, auth: true }), 'list');
}

export async function deleteAccountWatchlist(id: number | string): Promise<void> {
  await apiRequest(listPath(id), { method: 'DELETE', auth: true });
}

export async function fetchAccountListItems(id: number | string): Promise<WatchlistItem[]> {
  return listMember<WatchlistItem>(await apiRequest(`${listPath(id)}/items`, { auth: true }), 'items');
}

export async function addAccountListItem(id: number | string, symbol: string): Promise<void> {
  await apiRequest(`${listPath(id)}/items`, { method: 'POST', body: { symbol }, auth: true });
}

export async function removeAccountListItem(id: number | string, symbol: string): Promise<void> {
  await apiRequest(`${listPath(id)}/items?symbol=${percentEncode(symbol)}`, { method: 'DELETE', auth: true });
}
