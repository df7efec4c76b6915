// Account calls of the service. All but fetchCurrentUser let the request core's failure
// reach the caller unchanged.
import { isPlainObject } from './stored-json';
import { percentEncode } from './percent-encode';
import { apiRequest } from './request';
import type { Holding, NewHolding, TokenAnswer, User, WatchlistItem } from './account-types';

export function requestToken(email: string, password: string): Promise<TokenAnswer> {
  return apiRequest<TokenAnswer>('/api/auth/token', { method: 'POST', body: { email, password } });
}

/** A missing or empty name is left out of the body. */
export function registerAccount(email: string, password: string, name?: string): Promise<TokenAnswer> {
  const body = { email, password, name: name || undefined };
  return apiRequest<TokenAnswer>('/api/register', { method: 'POST', body });
}

/** The user the stored token belongs to, or null on any failure. Never throws. */
export async function fetchCurrentUser(): Promise<User | null> {
  try {
    const answer = await apiRequest('/api/auth/me', { auth: true });
    const user = isPlainObject(answer) ? answer.user : undefined;
    return isPlainObject(user) ? (user as User) : null;
  } catch {
    return null;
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

/** Sends symbol, shares, costBasis, purchasedAt, notes in this order; empty notes are left out. */
export async function addHolding(holding: NewHolding): Promise<void> {
  const body = {
    symbol: holding.symbol,
    shares: holding.shares,
    costBasis: holding.costBasis,
    purchasedAt: holding.purchasedAt,
    notes: holding.notes || undefined,
  };
  await apiRequest('/api/portfolio/holdings', { method: 'POST', body, auth: true });
}

export async function removeHolding(id: string | number): Promise<void> {
  await apiRequest(`/api/portfolio/holdings?id=${percentEncode(String(id))}`, { method: 'DELETE', auth: true });
}

/** The named list member of an answer; an empty list when absent or null. */
export function listMember<T>(answer: unknown, member: string): T[] {
  const list = isPlainObject(answer) ? answer[member] : undefined;
  return Array.isArray(list) ? (list as T[]) : [];
}
