// The frame's navigation state: the views the content area can show, and the sidebar's
// navigation tables.

export type Route =
  | 'home'
  | 'quote'
  | 'news'
  | 'newsArticle'
  | 'watchlist'
  | 'portfolio'
  | 'alerts'
  | 'settings'
  | 'download'
  | 'signin'
  | 'register';

export interface NavEntry {
  route: Route;
  label: string;
  hint: string;
}

export const MAIN_NAV: readonly NavEntry[] = [
  { route: 'home', label: 'Markets', hint: 'Indices · sectors · movers' },
  { route: 'news', label: 'News', hint: 'Headlines + watchlist' },
  { route: 'watchlist', label: 'Watchlist', hint: 'Live prices' },
  { route: 'portfolio', label: 'Portfolio', hint: 'Holdings + P/L' },
  { route: 'alerts', label: 'Alerts', hint: 'Price triggers' },
];

export const MORE_NAV: readonly NavEntry[] = [
  { route: 'download', label: 'Get the app', hint: 'Share installer' },
  { route: 'settings', label: 'Settings', hint: 'API + refresh' },
];

/** Held in memory only, so every start begins from the initial values. */
export interface FrameState {
  route: Route;
  /** Always upper case. */
  symbol: string;
  /** The uuid of the article the reader shows. */
  articleId: string | null;
}

export const INITIAL_FRAME_STATE: FrameState = { route: 'home', symbol: 'AAPL', articleId: null };
