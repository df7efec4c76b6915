import { PageHeader } from '../../kit/PageHeader';
import type { LiveState } from './live-state';
import './DashboardHeader.css';

export interface DashboardHeaderProps {
  symbolCount: number;
  live: LiveState;
}

const LABELS = { live: 'Live', delayed: 'Delayed', offline: 'Offline' } as const;

function liveTitle(live: LiveState): string | undefined {
  if (live.kind === 'offline') return `Market data is unavailable: ${live.reason ?? 'the last quote request failed'}`;
  if (live.kind === 'delayed') return 'Quotes are more than 15 minutes old';
  return undefined;
}

// One formatter for every draw. toLocaleDateString with options builds a new date
// formatter at each call (about 50 KB of ICU memory that the collector does not count, so
// it is freed late), and the header draws several times per refresh.
const TODAY_FORMAT = new Intl.DateTimeFormat('en-US', { weekday: 'short', month: 'short', day: 'numeric' });

/** Today as "Fri, Dec 19" in the machine's time zone, whatever its locale. */
function todayText(): string {
  return TODAY_FORMAT.format(new Date());
}

/**
 * "Markets", today's date and the source; on the right the live marker (a pulsing dot and
 * "Live", or a still dot and "Delayed" or "Offline" with the reason as its title) and the
 * symbol count.
 */
export function DashboardHeader({ symbolCount, live }: DashboardHeaderProps) {
  return (
    <PageHeader
      title="Markets"
      subtitle={
        <>
          <span class="num">{todayText()}</span>
          <span class="dashboard-header-separator separator-spaced">·</span>
          Delayed quotes — Yahoo Finance
        </>
      }
      right={
        <div class="dashboard-header-status caption row">
          <span class="dashboard-header-live" data-state={live.kind} title={liveTitle(live)}>
            <span class="dashboard-header-dot" aria-hidden="true" />
            {LABELS[live.kind]}
          </span>
          <span class="dashboard-header-dim separator">·</span>
          <span class="num">{symbolCount} symbols</span>
        </div>
      }
    />
  );
}
