import type { NewsItem } from '../../api/market-types';
import { Panel, PanelActionButton, PanelHeader } from '../../kit/Panel';
import { HeadlineList } from './HeadlineList';

export interface MoreNewsPanelProps {
  headlines: NewsItem[];
  /** The article on screen, which is not listed again. */
  shownUuid: string;
  onBackToNews: () => void;
  onOpenArticle: (uuid: string) => void;
}

const MAX_ROWS = 8;

export function MoreNewsPanel({ headlines, shownUuid, onBackToNews, onOpenArticle }: MoreNewsPanelProps) {
  const rows = headlines
    .filter((item) => item.uuid !== shownUuid)
    .slice(0, MAX_ROWS)
    .map((item) => ({ item }));
  return (
    <Panel class="more-news">
      <PanelHeader
        label="More market news"
        actions={<PanelActionButton onClick={onBackToNews}>All →</PanelActionButton>}
      />
      {rows.length > 0 && <HeadlineList rows={rows} onOpenArticle={onOpenArticle} />}
    </Panel>
  );
}
