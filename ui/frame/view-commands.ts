// What the shortcuts of one screen reach inside the view that is shown: the quote page
// offers its chart range and watchlist button. The frame holds one slot; the view shown
// fills it while it lives.
import { createContext } from 'preact';
import { useContext, useEffect, useRef } from 'preact/hooks';
import type { ChartRange } from '../views/quote/chart-ranges';

export interface ViewCommands {
  pickRange?: (range: ChartRange) => void;
  toggleWatchlist?: () => void;
}

export interface ViewCommandSlot {
  current: { readonly current: ViewCommands } | null;
}

export const ViewCommandsContext = createContext<ViewCommandSlot>({ current: null });

/** Offers commands to the frame's shortcuts while the calling view lives. */
export function useViewCommands(commands: ViewCommands): void {
  const slot = useContext(ViewCommandsContext);
  const latest = useRef(commands);
  latest.current = commands;
  useEffect(() => {
    slot.current = latest;
    return () => {
      if (slot.current === latest) slot.current = null;
    };
  }, [slot]);
}
