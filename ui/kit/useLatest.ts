// The guard every asynchronous answer of a view passes before it reaches the screen: the
// view must still be shown, and, where a newer request replaces an older one, the answer
// must belong to the newest. useLoad applies the same rule to whole loads.
import { useEffect, useMemo, useRef } from 'preact/hooks';

export interface Latest {
  /** True while the view that owns the guard is shown. */
  shown(): boolean;
  /**
   * Starts a new turn: every check handed out before now turns false. The check returned is
   * true while the view is shown and no later turn has started.
   */
  next(): () => boolean;
}

export function useLatest(): Latest {
  const shown = useRef(true);
  const turn = useRef(0);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
      // Deliberately the turn at clean-up time: every check handed out so far goes stale.
      // eslint-disable-next-line react-hooks/exhaustive-deps
      turn.current++;
    };
  }, []);
  return useMemo(
    () => ({
      shown: () => shown.current,
      next: () => {
        const mine = ++turn.current;
        return () => shown.current && turn.current === mine;
      },
    }),
    [],
  );
}
