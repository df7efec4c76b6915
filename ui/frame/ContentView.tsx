import { ArticleReader } from '../views/news/ArticleReader';
import { NewsList } from '../views/news/NewsList';
import { MarketsDashboard } from '../views/dashboard/MarketsDashboard';
import { QuotePage } from '../views/quote/QuotePage';
import { WatchlistScreen } from '../views/watchlist/WatchlistScreen';
import { PortfolioScreen } from '../views/portfolio/PortfolioScreen';
import { AlertsScreen } from '../views/alerts/AlertsScreen';
import { SettingsScreen } from '../views/settings/SettingsScreen';
import { DownloadScreen } from '../views/download/DownloadScreen';
import { SignInScreen } from '../views/account/SignInScreen';
import { RegisterScreen } from '../views/account/RegisterScreen';
import { useMemo } from 'preact/hooks';
import type { FrameState, Route } from './routes';

export interface ContentViewProps {
  state: FrameState;
  setRoute: (route: Route) => void;
  pickSymbol: (symbol: string) => void;
  openArticle: (uuid: string) => void;
}

/** The one view of the current route, with the inputs the frame gives it. */
export function ContentView({ state, setRoute, pickSymbol, openArticle }: ContentViewProps) {
  // Stable callbacks, so a view that keeps one in its effects is not disturbed by a redraw.
  const go = useMemo(
    () => ({
      home: () => setRoute('home'),
      news: () => setRoute('news'),
      signin: () => setRoute('signin'),
      register: () => setRoute('register'),
    }),
    [setRoute],
  );
  switch (state.route) {
    case 'home':
      return <MarketsDashboard onPickSymbol={pickSymbol} onOpenNewsArticle={openArticle} onOpenNews={go.news} />;
    case 'quote':
      return <QuotePage symbol={state.symbol} onOpenNewsArticle={openArticle} />;
    case 'news':
      return <NewsList onOpenArticle={openArticle} />;
    case 'newsArticle':
      return state.articleId === null ? null : (
        <ArticleReader uuid={state.articleId} onBackToNews={go.news} onOpenArticle={openArticle} />
      );
    case 'watchlist':
      return <WatchlistScreen onPick={pickSymbol} />;
    case 'portfolio':
      return <PortfolioScreen onPickSymbol={pickSymbol} onSignIn={go.signin} />;
    case 'alerts':
      return <AlertsScreen />;
    case 'settings':
      return <SettingsScreen />;
    case 'download':
      return <DownloadScreen />;
    case 'signin':
      return <SignInScreen onSuccess={go.home} onGoRegister={go.register} />;
    case 'register':
      return <RegisterScreen onSuccess={go.home} onGoSignIn={go.signin} />;
  }
}
