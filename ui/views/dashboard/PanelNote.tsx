import type { ComponentChildren } from 'preact';
import './PanelNote.css';

/** The small number text of a panel header's actions: a count, a source note. */
export function PanelNote({ children }: { children?: ComponentChildren }) {
  return <span class="panel-note num">{children}</span>;
}
