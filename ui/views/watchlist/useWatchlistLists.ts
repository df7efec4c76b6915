// The user's named watchlists on the watchlist screen: which exist, which one is shown, and
// creating, renaming and deleting them. The default list is shown until another is chosen
// and again after every change of user; it needs no answer to be shown.
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { User } from '../../api/account-types';
import { DEFAULT_LIST_NAME, LOCAL_DEFAULT_ID } from '../../api/local-lists';
import { displayMessage } from '../../api/request';
import {
  createList,
  deleteList,
  loadWatchlists,
  renameList,
  type ListSummary,
  type WatchlistSet,
} from '../../api/watchlists';
import { useLoad } from '../../kit/useLoad';

/** What a list is known by on this screen: the default always by the same key, whatever its id. */
export function listKey(list: ListSummary): string {
  return list.isDefault ? LOCAL_DEFAULT_ID : list.id;
}

const DEFAULT_ONLY: WatchlistSet = {
  lists: [{ id: LOCAL_DEFAULT_ID, name: DEFAULT_LIST_NAME, isDefault: true }],
  canCreate: true,
};

export interface WatchlistLists {
  lists: readonly ListSummary[];
  /** Whether the source keeps more than its one list. */
  canCreate: boolean;
  shown: ListSummary;
  show: (key: string) => void;
  /** Each yields the text of its failure, or undefined once done. */
  create: (name: string) => Promise<string | undefined>;
  rename: (list: ListSummary, name: string) => Promise<string | undefined>;
  remove: (list: ListSummary) => Promise<string | undefined>;
}

export function useWatchlistLists(user: User | null): WatchlistLists {
  const signedIn = user !== null;
  const [set, setSet] = useState<WatchlistSet>(DEFAULT_ONLY);
  const [shownKey, setShownKey] = useState(LOCAL_DEFAULT_ID);
  // A source whose lists cannot be read shows its default list alone.
  const loaded = useLoad(() => loadWatchlists(signedIn), [user]);
  const userRef = useRef(user);
  userRef.current = user;

  useLayoutEffect(() => {
    setShownKey(LOCAL_DEFAULT_ID);
  }, [user]);
  useLayoutEffect(() => {
    if (loaded.data) setSet(loaded.data);
    else if (loaded.error !== undefined) setSet(DEFAULT_ONLY);
  }, [loaded.data, loaded.error]);

  const shown = set.lists.find((l) => listKey(l) === shownKey) ?? set.lists.find((l) => l.isDefault) ?? set.lists[0];

  /** Runs a change for the current user; its outcome is dropped once the user changed. */
  const change = async (run: () => Promise<(previous: WatchlistSet) => WatchlistSet>, failText: string) => {
    const forUser = user;
    try {
      const update = await run();
      if (userRef.current === forUser) setSet(update);
      return undefined;
    } catch (failure) {
      return displayMessage(failure) ?? failText;
    }
  };

  return {
    lists: set.lists,
    canCreate: set.canCreate,
    shown,
    show: setShownKey,
    create: (name) =>
      change(async () => {
        const created = await createList(name, signedIn);
        if (userRef.current === user) setShownKey(listKey(created));
        return (previous) => ({ ...previous, lists: [...previous.lists, created] });
      }, 'Failed to create the list'),
    rename: (list, name) =>
      change(async () => {
        await renameList(list, name, signedIn);
        const trimmed = name.trim();
        return (previous) => ({
          ...previous,
          lists: previous.lists.map((l) => (l.id === list.id ? { ...l, name: trimmed } : l)),
        });
      }, 'Failed to rename the list'),
    remove: (list) =>
      change(async () => {
        await deleteList(list, signedIn);
        return (previous) => ({ ...previous, lists: previous.lists.filter((l) => l.id !== list.id) });
      }, 'Failed to delete the list'),
  };
}
