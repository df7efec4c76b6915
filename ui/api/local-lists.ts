// The named watchlists kept on this machine besides the default one. The default list stays
// under its own key (local-watchlist.ts), exactly as before; this key holds the others and
// the default's name once it is renamed. Each change reads the stored value afresh, changes
// it and writes it back whole in one synchronous step; a refused write throws and leaves the
// stored text as it was.
import { addLocalWatchlistSymbol, loadLocalWatchlist, removeLocalWatchlistSymbol } from './local-watchlist';
import {
  checkListName,
  LIST_FULL_TEXT,
  ListChangeError,
  MAX_LIST_SYMBOLS,
  MAX_LISTS,
  NAME_TAKEN_TEXT,
  sameListName,
  TOO_MANY_LISTS_TEXT,
} from './list-names';
import { readStoredJson, writeStoredJson } from './stored-json';
import { isPlainObject } from './value-guards';

export const LOCAL_LISTS_KEY = 'orvane-app-desktop:watchlists';
/** The id the default list goes by on this machine. */
export const LOCAL_DEFAULT_ID = 'default';
export const DEFAULT_LIST_NAME = 'Watchlist';

export interface LocalList {
  id: string;
  name: string;
  symbols: string[];
}

interface StoredLists {
  defaultName: string;
  lists: LocalList[];
}

function readList(entry: unknown): LocalList | undefined {
  if (!isPlainObject(entry)) return undefined;
  const { id, name, symbols } = entry;
  if (typeof id !== 'string' || id === '' || id === LOCAL_DEFAULT_ID) return undefined;
  if (typeof name !== 'string' || name.trim() === '') return undefined;
  const listed = Array.isArray(symbols) ? symbols.filter((s): s is string => typeof s === 'string') : [];
  return { id, name, symbols: listed };
}

/**
 * What is stored, read tolerantly: a value that is not what this store writes reads as no
 * other lists, and an entry that is not a list (or repeats an id) is skipped. Never throws.
 */
function readStored(): StoredLists {
  const stored = readStoredJson(LOCAL_LISTS_KEY, null);
  if (!isPlainObject(stored)) return { defaultName: DEFAULT_LIST_NAME, lists: [] };
  const defaultName =
    typeof stored.defaultName === 'string' && stored.defaultName.trim() !== '' ? stored.defaultName : DEFAULT_LIST_NAME;
  const lists: LocalList[] = [];
  for (const entry of Array.isArray(stored.lists) ? stored.lists : []) {
    const list = readList(entry);
    if (list && !lists.some((l) => l.id === list.id)) lists.push(list);
  }
  return { defaultName, lists };
}

function writeStored(stored: StoredLists): void {
  writeStoredJson(LOCAL_LISTS_KEY, stored);
}

/** Every local list, the default first with the symbols of its own key. */
export function loadLocalLists(): LocalList[] {
  const { defaultName, lists } = readStored();
  return [{ id: LOCAL_DEFAULT_ID, name: defaultName, symbols: loadLocalWatchlist() }, ...lists];
}

function otherList(stored: StoredLists, id: string): LocalList {
  const list = stored.lists.find((l) => l.id === id);
  if (!list) throw new ListChangeError('This list no longer exists');
  return list;
}

function checkedName(stored: StoredLists, name: string, renaming?: string): string {
  const checked = checkListName(name);
  if ('error' in checked) throw new ListChangeError(checked.error);
  const names = [
    ...(renaming === LOCAL_DEFAULT_ID ? [] : [stored.defaultName]),
    ...stored.lists.filter((l) => l.id !== renaming).map((l) => l.name),
  ];
  if (names.some((n) => sameListName(n, checked.name))) throw new ListChangeError(NAME_TAKEN_TEXT);
  return checked.name;
}

/** Adds an empty list at the end. Throws a ListChangeError for a refused name or count. */
export function createLocalList(name: string): LocalList {
  const stored = readStored();
  const checked = checkedName(stored, name);
  if (stored.lists.length + 1 >= MAX_LISTS) throw new ListChangeError(TOO_MANY_LISTS_TEXT);
  const list: LocalList = { id: crypto.randomUUID(), name: checked, symbols: [] };
  writeStored({ ...stored, lists: [...stored.lists, list] });
  return list;
}

export function renameLocalList(id: string, name: string): void {
  const stored = readStored();
  const checked = checkedName(stored, name, id);
  if (id === LOCAL_DEFAULT_ID) stored.defaultName = checked;
  else otherList(stored, id).name = checked;
  writeStored(stored);
}

/** Removes a list with its symbols; the default list cannot be removed. */
export function deleteLocalList(id: string): void {
  if (id === LOCAL_DEFAULT_ID) throw new ListChangeError('The default list cannot be deleted');
  const stored = readStored();
  otherList(stored, id);
  writeStored({ ...stored, lists: stored.lists.filter((l) => l.id !== id) });
}

/** Appends the upper-cased symbol unless listed; yields the list's symbols as stored. */
export function addLocalListSymbol(id: string, symbol: string): string[] {
  if (id === LOCAL_DEFAULT_ID) return addLocalWatchlistSymbol(symbol);
  const stored = readStored();
  const list = otherList(stored, id);
  const upper = symbol.toUpperCase();
  if (list.symbols.includes(upper)) return list.symbols;
  if (list.symbols.length >= MAX_LIST_SYMBOLS) throw new ListChangeError(LIST_FULL_TEXT);
  list.symbols = [...list.symbols, upper];
  writeStored(stored);
  return list.symbols;
}

export function removeLocalListSymbol(id: string, symbol: string): string[] {
  if (id === LOCAL_DEFAULT_ID) return removeLocalWatchlistSymbol(symbol);
  const stored = readStored();
  const list = otherList(stored, id);
  const upper = symbol.toUpperCase();
  list.symbols = list.symbols.filter((s) => s !== upper);
  writeStored(stored);
  return list.symbols;
}
