import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { startAlertEngine, stopAlertEngine } from '../alerts/engine';
import { AuthContext, useAccountSession } from '../api/session';
import { CommandLine } from './CommandLine';
import { CommandLineHint } from './CommandLineHint';
import { ContentView } from './ContentView';
import { INITIAL_FRAME_STATE, type FrameState, type Route } from './routes';
import type { ShortcutCommand } from './shortcut-map';
import { ShortcutSheet } from './ShortcutSheet';
import { Sidebar } from './Sidebar';
import { SymbolSearchBox } from './SymbolSearchBox';
import { useShortcuts } from './useShortcuts';
import { ViewCommandsContext, type ViewCommandSlot } from './view-commands';
import './AppFrame.css';

export type { Route } from './routes';

/** The dialogs the frame can show over the content; at most one at a time. */
type FrameDialog = 'commandLine' | 'shortcuts' | null;

/**
 * The root view: owns the account session and the navigation state, lays out the sidebar,
 * the header with the symbol search and the content area, keeps the alert engine running
 * while it is up, and follows the keyboard's shortcuts.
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

  const [dialog, setDialog] = useState<FrameDialog>(null);
  const closeDialog = useCallback(() => setDialog(null), []);
  const viewCommands = useRef<ViewCommandSlot>({ current: null }).current;
  useShortcuts(state.route, dialog === null, (command: ShortcutCommand) => {
    const view = viewCommands.current?.current;
    switch (command.kind) {
      case 'commandLine':
        return setDialog('commandLine');
      case 'help':
        return setDialog('shortcuts');
      case 'route':
        return setRoute(command.route);
      case 'range':
        return view?.pickRange?.(command.range);
      case 'toggleWatchlist':
        return view?.toggleWatchlist?.();
    }
  });

  return (
    <AuthContext.Provider value={session}>
      <div class="app-frame">
        <Sidebar route={state.route} onRoute={setRoute} onShowShortcuts={() => setDialog('shortcuts')} />
        <div class="app-main">
          <header class="app-header">
            <SymbolSearchBox onPick={pickSymbol} />
            <CommandLineHint onOpen={() => setDialog('commandLine')} />
            <div class="app-header-context">{state.route === 'quote' ? state.symbol : state.route}</div>
          </header>
          {/* Keyed by route: a fresh scroll position and view for every route, the same view
              while only its inputs change. */}
          <main class="app-content" key={state.route}>
            <ViewCommandsContext.Provider value={viewCommands}>
              <ContentView state={state} setRoute={setRoute} pickSymbol={pickSymbol} openArticle={openArticle} />
            </ViewCommandsContext.Provider>
          </main>
        </div>
      </div>
      {dialog === 'commandLine' && <CommandLine onPickSymbol={pickSymbol} onRoute={setRoute} onClose={closeDialog} />}
      {dialog === 'shortcuts' && <ShortcutSheet onClose={closeDialog} />}
    </AuthContext.Provider>
  );
}
