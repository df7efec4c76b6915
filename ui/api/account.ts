// Account calls of the service. All but fetchCurrentUser and revokeToken let the request
// core's failure reach the caller unchanged.
import { listMember, recordMember } from './answer-members';
import { percentEncode } from './percent-encode';
import { apiRequest, UnexpectedAnswerError } from './request';
import { isPlainObject } from './value-guards';
import type { Holding, NewHolding, TokenAnswer, User, WatchlistItem } from './account-types';

export async function requestToken(email: string, password: string): Promise<TokenAnswer> {
  return tokenAnswer(await apiRequest('/api/auth/token', { method: 'POST', body: { email, password } }));
}

/** A missing or empty name is left out of the body. */
export async function registerAccount(email: string, password: string, name?: string): Promise<TokenAnswer> {
  const body = { email, password, name: name || undefined };
  return tokenAnswer(await apiRequest('/api/register', { method: 'POST', body }));
}

/** The whole answer of sign-in or registration; one that is not a JSON object is a failure. */
function tokenAnswer(answer: unknown): TokenAnswer {
  if (!isPlainObject(answer)) throw new UnexpectedAnswerError();
  return answer as TokenAnswer;
}

/** The user the stored token belongs to, or null on any failure. Never throws. */
export async function fetchCurrentUser(): Promise<User | null> {
  try {
    return recordMember<User>(await apiRequest('/api/auth/me', { auth: true }), 'user') ?? null;
  } catch {
    return null;
  }
}

/**
 * Asks the service to revoke this token (204 No Content). Yields whether the service did;
 * never throws, since the caller has signed out locally whatever the answer.
 */
export async function revokeToken(token: string): Promise<boolean> {
  try {
    await apiRequest('/api/auth/signout', { method: 'POST', bearer: token, noContent: true });
    return true;
  } catch {
    return false;
  }
}

export async function fetchWatchlistItems(): Promise<WatchlistItem[]> {
  return listMember<WatchlistItem>(await apiRequest('/api/watchlist/items', { auth: true }), 'items');
}

export async function addWatchlistItem(symbol: string): Promise<void> {
  await apiRequest('/api/watchlist/items', { method: 'POST', body: { symbol }, auth: true });
}

export async function removeWatchlistItem(symbol: string): Promise<void> {
  await apiRequest(`/api/watchlist/items?symbol=${percentEncode(symbol)}`, { method: 'DELETE', auth: true });
}

export async function fetchHoldings(): Promise<Holding[]> {
  return listMember<Holding>(await apiRequest('/api/portfolio/holdings', { auth: true }), 'holdings');
}

/** symbol, shares, costBasis, purchasedAt, notes in this order; empty notes are left out. */
function holdingBody(holding: NewHolding) {
  return {
    symbol: holding.symbol,
    shares: holding.shares,
    costBasis: holding.costBasis,
    purchasedAt: holding.purchasedAt,
    notes: holding.notes || undefined,
  };
}

export async function addHolding(holding: NewHolding): Promise<void> {
  await apiRequest('/api/portfolio/holdings', { method: 'POST', body: holdingBody(holding), auth: true });
}

export async function removeHolding(id: string | number): Promise<void> {
  await apiRequest(`/api/portfolio/holdings?id=${percentEncode(String(id))}`, { method: 'DELETE', auth: true });
}

/** What an edit changes: everything but the symbol. Notes are sent even when empty, to clear them. */
export type HoldingChanges = Pick<Holding, 'shares' | 'costBasis' | 'purchasedAt'> & { notes: string };

export async function updateHolding(id: string | number, changes: HoldingChanges): Promise<Holding | undefined> {
  const body = {
    shares: changes.shares,
    costBasis: changes.costBasis,
    purchasedAt: changes.purchasedAt,
    notes: changes.notes,
  };
  const answer = await apiRequest(`/api/portfolio/holdings/${percentEncode(String(id))}`, {
    method: 'PATCH',
    body,
    auth: true,
  });
  return isPlainObject(answer) ? (answer as unknown as Holding) : undefined;
}

/** All the holdings in one request, which the service adds all or none of. */
export async function addHoldings(holdings: readonly NewHolding[]): Promise<void> {
  const body = { holdings: holdings.map(holdingBody) };
  await apiRequest('/api/portfolio/holdings/batch', { method: 'POST', body, auth: true });
}
