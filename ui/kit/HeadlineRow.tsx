import type { NewsItem } from '../api/market-types';
import { DASH, formatRelativeTime } from './format';
import './HeadlineRow.css';

export interface HeadlineRowProps {
  n: NewsItem;
  /** A symbol shown as a tag before the title. */
  tag?: string;
  onOpen: (uuid: string) => void;
}

/** One headline of a list: age, optional tag, title and publisher; a click opens it. */
export function HeadlineRow({ n, tag, onOpen }: HeadlineRowProps) {
  return (
    <li class="headline-row">
      <button type="button" class="headline-row-button row-hover" onClick={() => onOpen(n.uuid)}>
        <span class="headline-row-age side-note num">{formatRelativeTime(n.providerPublishTime)}</span>
        {tag && <span class="headline-row-tag num">{tag}</span>}
        <span class="headline-row-text column">
          <span class="headline-row-title">{n.title || DASH}</span>
          <span class="headline-row-publisher truncate caps text-muted">{n.publisher || DASH}</span>
        </span>
      </button>
    </li>
  );
}
