// The symbol's headlines; a click opens the article in the reader.
import type { NewsItem } from '../../api/market-types';
import { HeadlineRow } from '../../kit/HeadlineRow';
import { Panel, PanelFooter, PanelHeader } from '../../kit/Panel';

export interface QuoteNewsPanelProps {
  symbol: string;
  headlines: readonly NewsItem[];
  onOpenNewsArticle: (uuid: string) => void;
}

export function QuoteNewsPanel({ symbol, headlines, onOpenNewsArticle }: QuoteNewsPanelProps) {
  return (
    <Panel>
      <PanelHeader label={`${symbol} news`} />
      {headlines.length === 0 ? (
        <p class="quote-news-empty empty-note">No news for this ticker.</p>
      ) : (
        <ul class="quote-news-list">
          {headlines.map((n, index) => (
            <HeadlineRow key={`${n.uuid}-${index}`} n={n} onOpen={onOpenNewsArticle} />
          ))}
        </ul>
      )}
      <PanelFooter>Source · Yahoo Finance</PanelFooter>
    </Panel>
  );
}
