import type { NewsItem } from '../../api/market-types';
import { HeadlineRow } from '../../kit/HeadlineRow';
import { Panel, PanelActionButton, PanelFooter, PanelHeader } from '../../kit/Panel';
import './MarketNewsPanel.css';

export interface MarketNewsPanelProps {
  headlines: readonly NewsItem[];
  onOpenArticle: (uuid: string) => void;
  onOpenNews: () => void;
}

const SHOWN_HEADLINES = 10;

/** The latest market headlines, with a way to the full news list. */
export function MarketNewsPanel({ headlines, onOpenArticle, onOpenNews }: MarketNewsPanelProps) {
  return (
    <Panel class="market-news-panel column">
      <PanelHeader label="Market news" actions={<PanelActionButton onClick={onOpenNews}>All →</PanelActionButton>} />
      <ul class="market-news-list">
        {headlines.length === 0 ? (
          <li class="market-news-empty empty-note">News unavailable.</li>
        ) : (
          headlines
            .slice(0, SHOWN_HEADLINES)
            .map((item, position) => <HeadlineRow key={`${position}:${item.uuid}`} n={item} onOpen={onOpenArticle} />)
        )}
      </ul>
      <PanelFooter>Source · Yahoo Finance</PanelFooter>
    </Panel>
  );
}
