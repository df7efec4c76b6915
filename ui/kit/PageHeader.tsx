import type { ComponentChildren } from 'preact';
import './PageHeader.css';

export interface PageHeaderProps {
  title: ComponentChildren;
  /** May be rich content. */
  subtitle?: ComponentChildren;
  right?: ComponentChildren;
}

export function PageHeader({ title, subtitle, right }: PageHeaderProps) {
  return (
    <div class="page-header">
      <div class="page-header-titles">
        <h1 class="page-header-title">{title}</h1>
        {subtitle !== undefined && subtitle !== null && <div class="page-header-subtitle">{subtitle}</div>}
      </div>
      {right !== undefined && right !== null && <div class="page-header-right">{right}</div>}
    </div>
  );
}
