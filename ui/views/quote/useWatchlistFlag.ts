// Whether the symbol is on the user's watchlist (the server list when signed in, the local
// one otherwise), and the change of it from the page's button.
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import type { User } from '../../api/account-types';
import { addToWatchlist, isInWatchlist, removeFromWatchlist } from '../../api/watchlist-membership';
import { useLoad } from '../../kit/useLoad';

export interface WatchlistFlag {
  inList: boolean;
  /** Adds or removes the symbol; on failure the flag stays as it was. */
  toggle: () => Promise<void>;
  /** Takes up a change of the default list made elsewhere on the page. */
  set: (inList: boolean) => void;
}

export function useWatchlistFlag(symbol: string, user: User | null): WatchlistFlag {
  const signedIn = Boolean(user);
  // A fresh object per answer, so that every answer sets the flag, even an unchanged one.
  const membership = useLoad(async () => ({ inList: await isInWatchlist(symbol, signedIn) }), [symbol, user], {
    keepOnChange: true,
  });
  const [inList, setInList] = useState(false);
  useEffect(() => {
    if (membership.data) setInList(membership.data.inList);
  }, [membership.data]);

  // What the page shows now; a change that answers for another symbol or user is dropped.
  const shown = useRef({ symbol, user, alive: true });
  shown.current.symbol = symbol;
  shown.current.user = user;
  useEffect(() => () => void (shown.current.alive = false), []);

  const toggle = useCallback(async () => {
    const adding = !inList;
    try {
      if (adding) await addToWatchlist(symbol, signedIn);
      else await removeFromWatchlist(symbol, signedIn);
    } catch {
      return;
    }
    const now = shown.current;
    if (now.alive && now.symbol === symbol && now.user === user) setInList(adding);
  }, [inList, symbol, user, signedIn]);

  return { inList, toggle, set: setInList };
}
