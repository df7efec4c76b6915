import { useAuth } from '../api/session';
import { classNames } from '../kit/class-names';
import { appVersion } from './app-version';
import { MAIN_NAV, MORE_NAV, type NavEntry, type Route } from './routes';
import './Sidebar.css';

export interface SidebarProps {
  route: Route;
  onRoute: (route: Route) => void;
  onShowShortcuts: () => void;
}

/** Brand, the two navigation groups (the second ending with the shortcut help) and the account area. */
export function Sidebar({ route, onRoute, onShowShortcuts }: SidebarProps) {
  const entry = (e: NavEntry) => (
    <SidebarEntry
      key={e.route}
      label={e.label}
      hint={e.hint}
      current={e.route === route}
      onClick={() => onRoute(e.route)}
    />
  );
  return (
    <nav class="sidebar">
      <div class="sidebar-brand">
        <div class="sidebar-brand-title">Orvane</div>
        <div class="sidebar-brand-version caption">Desktop · v{appVersion()}</div>
      </div>
      {MAIN_NAV.map(entry)}
      <div class="sidebar-group-heading label">More</div>
      {MORE_NAV.map(entry)}
      <SidebarEntry label="Keyboard shortcuts" hint="Press ?" current={false} onClick={onShowShortcuts} />
      <AccountArea route={route} onRoute={onRoute} />
    </nav>
  );
}

function SidebarEntry({
  label,
  hint,
  current,
  onClick,
}: {
  label: string;
  hint: string;
  current: boolean;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      class={classNames('sidebar-entry', current && 'sidebar-entry-current')}
      aria-current={current ? 'page' : undefined}
      onClick={onClick}
    >
      <span class="sidebar-entry-label">{label}</span>
      <span class="sidebar-entry-hint caption">{hint}</span>
    </button>
  );
}

function AccountArea({ route, onRoute }: Pick<SidebarProps, 'route' | 'onRoute'>) {
  const { user, signOut } = useAuth();
  if (user) {
    return (
      <div class="sidebar-account">
        <div class="sidebar-account-user">
          <div class="sidebar-account-caption caption">Signed in</div>
          <div class="sidebar-account-name truncate" title={user.email}>
            {user.name || user.email}
          </div>
          <button type="button" class="sidebar-sign-out caption" onClick={signOut}>
            Sign out
          </button>
        </div>
      </div>
    );
  }
  const accountButton = (target: Route, text: string) => (
    <button
      type="button"
      class={classNames('sidebar-account-button outline-button', route === target && 'sidebar-account-button-current')}
      aria-current={route === target ? 'page' : undefined}
      onClick={() => onRoute(target)}
    >
      {text}
    </button>
  );
  return (
    <div class="sidebar-account">
      <div class="sidebar-account-buttons">
        {accountButton('signin', 'Sign in')}
        {accountButton('register', 'Register')}
      </div>
    </div>
  );
}
