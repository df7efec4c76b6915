import type { ComponentChildren, JSX } from 'preact';
import { classNames } from './class-names';
import './Panel.css';

export type PanelProps = JSX.HTMLAttributes<HTMLElement> & { class?: string };

/** A bordered surface box; callers add their own layout and content. */
export function Panel({ class: extra, children, ...rest }: PanelProps) {
  return (
    <section {...rest} class={classNames('panel', extra)}>
      {children}
    </section>
  );
}

export interface PanelHeaderProps {
  /** May be rich content (buttons, separators). */
  label: ComponentChildren;
  actions?: ComponentChildren;
}

export function PanelHeader({ label, actions }: PanelHeaderProps) {
  return (
    <header class="panel-header row-between">
      <div class="panel-header-label label truncate">{label}</div>
      {actions !== undefined && actions !== null && <div class="panel-header-actions row">{actions}</div>}
    </header>
  );
}

/** A small upper-case text button for a panel header's actions, such as "All →". */
export function PanelActionButton({ onClick, children }: { onClick: () => void; children?: ComponentChildren }) {
  return (
    <button type="button" class="panel-action-button caps quiet-button" onClick={onClick}>
      {children}
    </button>
  );
}

/** A strip for source credits such as "Source · Yahoo Finance". */
export function PanelFooter({ children }: { children?: ComponentChildren }) {
  return <footer class="panel-footer row">{children}</footer>;
}
