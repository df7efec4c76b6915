// The user's named watchlists, from the account when signed in and from this machine
// otherwise, behind one set of operations. The default list keeps the calls it always had
// (/api/watchlist/items, the local watchlist key), so a person with one list sees no change.
import { addWatchlistItem, fetchWatchlistItems, removeWatchlistItem } from './account';
import {
  addAccountListItem,
  createAccountWatchlist,
  deleteAccountWatchlist,
  fetchAccountListItems,
  fetchAccountWatchlists,
  removeAccountListItem,
  updateAccountWatchlist,
} from './account-lists';
import type { AccountWatchlist } from './account-types';
import { checkListName, ListChangeError } from './list-names';
import {
  addLocalListSymbol,
  createLocalList,
  DEFAULT_LIST_NAME,
  deleteLocalList,
  loadLocalLists,
  LOCAL_DEFAULT_ID,
  removeLocalListSymbol,
  renameLocalList,
} from './local-lists';
import { ApiError } from './request';

export interface ListSummary {
  /** The service's id as text, or the local list's id. */
  id: string;
  name: string;
  isDefault: boolean;
}

export interface WatchlistSet {
  lists: ListSummary[];
  /** False for a service that keeps only the one list: nothing can be created there. */
  canCreate: boolean;
}

/** The one list of an account on a service without named lists. */
const ONLY_ACCOUNT_LIST: ListSummary = { id: LOCAL_DEFAULT_ID, name: DEFAULT_LIST_NAME, isDefault: true };

function accountSummary(list: AccountWatchlist): ListSummary {
  return { id: String(list.id), name: String(list.name), isDefault: list.isDefault === true };
}

/** The lists in the service's position order, the default first among equals. */
async function accountLists(): Promise<WatchlistSet> {
  let answer: AccountWatchlist[];
  try {
    answer = await fetchAccountWatchlists();
  } catch (failure) {
    // An older service has no list routes: its one list is the default.
    if (failure instanceof ApiError && failure.status === 404) return { lists: [ONLY_ACCOUNT_LIST], canCreate: false };
    throw failure;
  }
  const position = (list: AccountWatchlist) => (typeof list.position === 'number' ? list.position : Infinity);
  const ordered = answer
    .filter((list) => (typeof list.id === 'number' || typeof list.id === 'string') && typeof list.name === 'string')
    .map((list, index) => ({ list, index }))
    .sort((a, b) => position(a.list) - position(b.list) || a.index - b.index)
    .map(({ list }) => accountSummary(list));
  const lists = ordered.some((l) => l.isDefault) ? ordered : [ONLY_ACCOUNT_LIST, ...ordered];
  return { lists, canCreate: true };
}

/** This machine's lists, read at once (they need no answer). */
export function localWatchlists(): WatchlistSet {
  const lists = loadLocalLists().map((l) => ({ id: l.id, name: l.name, isDefault: l.id === LOCAL_DEFAULT_ID }));
  return { lists, canCreate: true };
}

export async function loadWatchlists(signedIn: boolean): Promise<WatchlistSet> {
  return signedIn ? accountLists() : localWatchlists();
}

/** The list's symbols: as the service spells them, or as stored on this machine. */
export async function loadListSymbols(list: ListSummary, signedIn: boolean): Promise<string[]> {
  if (signedIn) {
    const items = list.isDefault ? await fetchWatchlistItems() : await fetchAccountListItems(list.id);
    return items.map((item) => item.symbol);
  }
  return loadLocalLists().find((l) => l.id === list.id)?.symbols ?? [];
}

/** Adds the upper-cased symbol; a refusal (a full list, say) reaches the caller. */
export async function addSymbolToList(list: ListSummary, symbol: string, signedIn: boolean): Promise<void> {
  const upper = symbol.toUpperCase();
  if (!signedIn) addLocalListSymbol(list.id, upper);
  else if (list.isDefault) await addWatchlistItem(upper);
  else await addAccountListItem(list.id, upper);
}

/**
 * Removes the symbol: on the service by the text it listed, on this machine upper-cased.
 * Yields the local list as stored afterwards, or nothing for an account's list.
 */
export async function removeSymbolFromList(
  list: ListSummary,
  symbol: string,
  signedIn: boolean,
): Promise<string[] | undefined> {
  if (!signedIn) return removeLocalListSymbol(list.id, symbol);
  if (list.isDefault) await removeWatchlistItem(symbol);
  else await removeAccountListItem(list.id, symbol);
  return undefined;
}

/** The trimmed name, or a ListChangeError before anything is sent. */
function nameToSend(name: string): string {
  const checked = checkListName(name);
  if ('error' in checked) throw new ListChangeError(checked.error);
  return checked.name;
}

export async function createList(name: string, signedIn: boolean): Promise<ListSummary> {
  if (!signedIn) {
    const list = createLocalList(name);
    return { id: list.id, name: list.name, isDefault: false };
  }
  return accountSummary(await createAccountWatchlist(nameToSend(name)));
}

export async function renameList(list: ListSummary, name: string, signedIn: boolean): Promise<void> {
  if (!signedIn) renameLocalList(list.id, name);
  else await updateAccountWatchlist(list.id, { name: nameToSend(name) });
}

export async function deleteList(list: ListSummary, signedIn: boolean): Promise<void> {
  if (list.isDefault) throw new ListChangeError('The default list cannot be deleted');
  if (!signedIn) deleteLocalList(list.id);
  else await deleteAccountWatchlist(list.id);
}

/** Each list with whether it holds the symbol (letter case aside); a list that fails to load does not. */
export async function listMemberships(
  symbol: string,
  signedIn: boolean,
): Promise<Array<{ list: ListSummary; holds: boolean }>> {
  const upper = symbol.toUpperCase();
  const { lists } = await loadWatchlists(signedIn);
  return Promise.all(
    lists.map(async (list) => {
      try {
        const symbols = await loadListSymbols(list, signedIn);
        return { list, holds: symbols.some((s) => typeof s === 'string' && s.toUpperCase() === upper) };
      } catch {
        return { list, holds: false };
      }
    }),
  );
}
