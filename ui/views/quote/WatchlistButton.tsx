export interface WatchlistButtonProps {
  inList: boolean;
  onToggle: () => void;
}

/** "+ Watchlist" adds the symbol, "− Watchlist" (a minus sign) removes it. */
export function WatchlistButton({ inList, onToggle }: WatchlistButtonProps) {
  return (
    <button type="button" class="watchlist-button header-button caps" onClick={onToggle}>
      {inList ? '\u2212 Watchlist' : '+ Watchlist'}
    </button>
  );
}
