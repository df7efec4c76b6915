import type { NewsItem } from '../../api/market-types';
import { HeadlineRow } from '../../kit/HeadlineRow';

export interface TaggedHeadline {
  item: NewsItem;
  tag?: string;
}

export interface HeadlineListProps {
  rows: TaggedHeadline[];
  onOpenArticle: (uuid: string) => void;
}

/** Headlines one under the other; the same article may appear more than once. */
export function HeadlineList({ rows, onOpenArticle }: HeadlineListProps) {
  return (
    <ul class="headline-list">
      {rows.map(({ item, tag }, index) => (
        <HeadlineRow key={`${index}:${item.uuid}`} n={item} tag={tag} onOpen={onOpenArticle} />
      ))}
    </ul>
  );
}
