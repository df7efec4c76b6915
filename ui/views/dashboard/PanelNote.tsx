import type { ComponentChildren } from 'preact';

/** The small number text of a panel header's actions: a count, a source note. */
export function PanelNote({ children }: { children?: ComponentChildren }) {
  return <span class="panel-note side-note num">{children}</span>;
}
