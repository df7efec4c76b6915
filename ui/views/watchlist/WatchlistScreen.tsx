// Scaffold: replaced by the watchlist screen.
export interface WatchlistScreenProps {
  onPick: (symbol: string) => void;
}
export function WatchlistScreen(_props: WatchlistScreenProps) {
  return null;
}
