import './WatchlistSubtitle.css';

export interface WatchlistSubtitleProps {
  count: number;
  up: number;
  down: number;
  /** The signed-in user's email; absent when the list is local. */
  email?: string;
}

/** "5 symbols · 3 up / 2 down · Synced · ann@x.test" (shown in capitals by the header). */
export function WatchlistSubtitle({ count, up, down, email }: WatchlistSubtitleProps) {
  return (
    <span class="watchlist-subtitle">
      <span>
        {count} {count === 1 ? 'symbol' : 'symbols'}
      </span>
      {count > 0 && (
        <>
          <Separator />
          <span class="watchlist-subtitle-up text-gain">{up} up</span>
          <span class="watchlist-subtitle-slash">/</span>
          <span class="watchlist-subtitle-down text-loss">{down} down</span>
        </>
      )}
      <Separator />
      <span>{email !== undefined ? `Synced · ${email}` : 'Local only · sign in to sync'}</span>
    </span>
  );
}

function Separator() {
  return <span class="watchlist-subtitle-separator separator-spaced">·</span>;
}
