// Records of the account service (produced by service/src/accounts). Members the interface
// does not read are kept unchanged.

export interface User {
  email: string;
  name?: string | null;
  [member: string]: unknown;
}

export interface WatchlistItem {
  symbol: string;
  [member: string]: unknown;
}

/** One of the account's named watchlists (produced by service/src/lists). */
export interface AccountWatchlist {
  id: number | string;
  name: string;
  position: number;
  /** The list /api/watchlist/items stands for; it cannot be deleted. */
  isDefault: boolean;
  [member: string]: unknown;
}

export interface Holding {
  id: string | number;
  symbol: string;
  shares: number;
  costBasis: number;
  /** Midnight UTC of the purchase day, e.g. 2024-05-01T00:00:00.000Z. */
  purchasedAt?: string;
  notes?: string;
}

/** What addHolding sends: a holding without its id. */
export type NewHolding = Omit<Holding, 'id'>;

/** The answer of sign-in and registration. */
export interface TokenAnswer {
  token?: string;
  user?: User;
  [member: string]: unknown;
}
