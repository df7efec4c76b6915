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
  localWatchlists,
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

/** Whose lists they are: this machine's or an account's (a fresh record of the same user keeps them). */
const LOCAL_OWNER = 'local';

function ownerOf(user: User | null): string {
  return user ? `account:${user.email.toLowerCase()}` : LOCAL_OWNER;
}

interface ListsState {
  owner: string;
  set: WatchlistSet;
  shownKey: string;
}

/** An owner's lists before their load answers: this machine's are read at once, so the tab row never jumps in. */
const fresh = (owner: string): ListsState => ({
  owner,
  set: owner === LOCAL_OWNER ? localWatchlists() : DEFAULT_ONLY,
  shownKey: LOCAL_DEFAULT_ID,
});

export function useWatchlistLists(user: User | null): WatchlistLists {
  const signedIn = user !== null;
  const owner = ownerOf(user);
  const [state, setState] = useState<ListsState>(() => fresh(owner));
  // Another owner's lists are never shown, not even until the new owner's lists answer.
  const current = state.owner === owner ? state : fresh(owner);
  const ownerRef = useRef(owner);
  ownerRef.current = owner;
  const update = (forOwner: string, change: (previous: ListsState) => ListsState) =>
    setState((previous) => {
      const base = previous.owner === forOwner ? previous : fresh(forOwner);
      return forOwner === ownerRef.current ? change(base) : previous;
    });

  // A source whose lists cannot be read shows its default list alone.
  const loaded = useLoad(() => loadWatchlists(signedIn), [user]);
  useLayoutEffect(() => {
    if (loaded.data) update(owner, (previous) => ({ ...previous, set: loaded.data! }));
    else if (loaded.error !== undefined) update(owner, (previous) => ({ ...previous, set: DEFAULT_ONLY }));
    // The answer belongs to the owner it was loaded for; update drops it for any other.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [loaded.data, loaded.error]);

  const { set, shownKey } = current;
  const shown = set.lists.find((l) => listKey(l) === shownKey) ?? set.lists.find((l) => l.isDefault) ?? set.lists[0];

  /** Runs a change for the current owner; its outcome is dropped once the owner changed. */
  const change = async (run: () => Promise<(previous: ListsState) => ListsState>, failText: string) => {
    const forOwner = owner;
    try {
      update(forOwner, await run());
      return undefined;
    } catch (failure) {
      return displayMessage(failure) ?? failText;
    }
  };
  const withLists = (previous: ListsState, lists: ListSummary[]): ListsState => ({
    ...previous,
    set: { ...previous.set, lists },
  });

  return {
    lists: set.lists,
    canCreate: set.canCreate,
    shown,
    show: (key) => update(owner, (previous) => ({ ...previous, shownKey: key })),
    create: (name) =>
      change(async () => {
        const created = await createList(name, signedIn);
        return (previous) => ({ ...withLists(previous, [...previous.set.lists, created]), shownKey: listKey(created) });
      }, 'Failed to create the list'),
    rename: (list, name) =>
      change(async () => {
        await renameList(list, name, signedIn);
        const trimmed = name.trim();
        return (previous) =>
          withLists(
            previous,
            previous.set.lists.map((l) => (l.id === list.id ? { ...l, name: trimmed } : l)),
          );
      }, 'Failed to rename the list'),
    remove: (list) =>
      change(async () => {
        await deleteList(list, signedIn);
        return (previous) =>
          withLists(
            previous,
            previous.set.lists.filter((l) => l.id !== list.id),
          );
      }, 'Failed to delete the list'),
  };
}
