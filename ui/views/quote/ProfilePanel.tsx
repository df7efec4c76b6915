// The company: sector, industry, staff, beta, listing and what the business does, with a
// link to its website.
import type { Quote } from '../../api/market-types';
import { DeltaText } from '../../kit/DeltaText';
import { DASH, formatCompact, formatNumber } from '../../kit/format';
import { Panel, PanelHeader } from '../../kit/Panel';
import { StatList } from '../../kit/StatList';
import type { QuoteFigures } from './quote-figures';
import './ProfilePanel.css';

export interface ProfilePanelProps {
  quote: Quote | undefined;
  figures: QuoteFigures;
}

/**
 * The website as a link target, only for http and https addresses: the service's text must
 * not become a script or a page of the interface's own origin.
 */
export function websiteHref(website: string): string | undefined {
  try {
    const url = new URL(website.trim());
    return url.protocol === 'http:' || url.protocol === 'https:' ? url.href : undefined;
  } catch {
    return undefined;
  }
}

export function ProfilePanel({ quote, figures: f }: ProfilePanelProps) {
  const href = websiteHref(f.website);
  const site = href && (
    <a class="profile-panel-site caps" href={href} target="_blank" rel="noreferrer noopener">
      Site ↗
    </a>
  );
  const items = [
    { label: 'Sector', value: <span class="profile-panel-text truncate">{f.sector || DASH}</span> },
    { label: 'Industry', value: <span class="profile-panel-text truncate">{f.industry || DASH}</span> },
    { label: 'Employees', value: <DeltaText>{formatCompact(f.employees)}</DeltaText> },
    { label: 'Beta', value: <DeltaText>{formatNumber(f.beta)}</DeltaText> },
    { label: 'Exchange', value: <DeltaText>{quote?.exchange || DASH}</DeltaText> },
    { label: 'Currency', value: <DeltaText>{quote?.currency || DASH}</DeltaText> },
  ];
  return (
    <Panel>
      <PanelHeader label="Profile" actions={site || undefined} />
      <div class="profile-panel-body panel-body">
        <StatList items={items} cols={2} />
        {f.businessSummary && <p class="profile-panel-summary text-secondary">{f.businessSummary}</p>}
      </div>
    </Panel>
  );
}
