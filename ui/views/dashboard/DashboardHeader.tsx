import { PageHeader } from '../../kit/PageHeader';
import './DashboardHeader.css';

export interface DashboardHeaderProps {
  symbolCount: number;
}

/** Today as "Fri, Dec 19" in the machine's time zone, whatever its locale. */
function todayText(): string {
  return new Date().toLocaleDateString('en-US', { weekday: 'short', month: 'short', day: 'numeric' });
}

/** "Markets", today's date and the source; on the right the live marker and the symbol count. */
export function DashboardHeader({ symbolCount }: DashboardHeaderProps) {
  return (
    <PageHeader
      title="Markets"
      subtitle={
        <>
          <span class="num">{todayText()}</span>
          <span class="dashboard-header-separator">·</span>
          Delayed quotes — Yahoo Finance
        </>
      }
      right={
        <div class="dashboard-header-status caption">
          <span class="dashboard-header-live">
            <span class="dashboard-header-dot" aria-hidden="true" />
            Live
          </span>
          <span class="dashboard-header-dim">·</span>
          <span class="num">{symbolCount} symbols</span>
        </div>
      }
    />
  );
}
