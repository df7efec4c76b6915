import { useCallback, useEffect, useState } from 'preact/hooks';
import { startAlertEngine, stopAlertEngine } from '../alerts/engine';
import { AuthContext, useAccountSession } from '../api/session';
import { ContentView } from './ContentView';
import { INITIAL_FRAME_STATE, type FrameState, type Route } from './routes';
import { Sidebar } from './Sidebar';
import { SymbolSearchBox } from './SymbolSearchBox';
import './AppFrame.css';

export type { Route } from './routes';

/**
 * The root view: owns the account session and the navigation state, lays out the sidebar,
 * the header with the symbol search and the content area, and keeps the alert engine
 * running while it is up.
 */
export function AppFrame() {
  const session = useAccountSession();
  const [state, setState] = useState<FrameState>(INITIAL_FRAME_STATE);

  useEffect(() => {
    startAlertEngine();
    return stopAlertEngine;
  }, []);

  const setRoute = useCallback((route: Route) => setState((s) => ({ ...s, route })), []);
  const pickSymbol = useCallback(
    (symbol: string) => setState((s) => ({ ...s, symbol: symbol.toUpperCase(), route: 'quote' })),
    [],
  );
  const openArticle = useCallback(
    (articleId: string) => setState((s) => ({ ...s, articleId, route: 'newsArticle' })),
    [],
  );

  return (
    <AuthContext.Provider value={session}>
      <div class="app-frame">
        <Sidebar route={state.route} onRoute={setRoute} />
        <div class="app-main">
          <header class="app-header">
            <SymbolSearchBox onPick={pickSymbol} />
            <div class="app-header-context">{state.route === 'quote' ? state.symbol : state.route}</div>
          </header>
          {/* Keyed by route: a fresh scroll position and view for every route, the same view
              while only its inputs change. */}
          <main class="app-content" key={state.route}>
            <ContentView state={state} setRoute={setRoute} pickSymbol={pickSymbol} openArticle={openArticle} />
          </main>
        </div>
      </div>
    </AuthContext.Provider>
  );
}
