import { fetchArticle, fetchNews, MARKET_NEWS_QUERY } from '../../api/market';
import type { ArticleResponse, NewsItem } from '../../api/market-types';
import { isPlainObject } from '../../api/value-guards';
import { useLoad } from '../../kit/useLoad';
import { ArticlePanel } from './ArticlePanel';
import { MoreNewsPanel } from './MoreNewsPanel';
import { ReaderNotice } from './ReaderNotice';

export interface ArticleReaderProps {
  uuid: string;
  onBackToNews: () => void;
  onOpenArticle: (uuid: string) => void;
}

const MORE_LIMIT = 8;

interface ReaderData {
  /** The id these answers were asked for. */
  uuid: string;
  article: ArticleResponse | undefined;
  more: NewsItem[];
}

/** Only an answer with both records can be drawn; anything else counts as not found. */
function usable(answer: ArticleResponse | undefined): ArticleResponse | undefined {
  return answer && isPlainObject(answer.item) && isPlainObject(answer.article) ? answer : undefined;
}

async function loadReader(uuid: string): Promise<ReaderData> {
  const [article, more] = await Promise.all([fetchArticle(uuid), fetchNews(MARKET_NEWS_QUERY, MORE_LIMIT)]);
  return { uuid, article: usable(article), more };
}

/**
 * One article read inside the app, with more headlines below. The frame keeps this view
 * when another article is opened from it, so a new uuid goes back to loading in place.
 */
export function ArticleReader({ uuid, onBackToNews, onOpenArticle }: ArticleReaderProps) {
  const { data, loading } = useLoad(() => loadReader(uuid), [uuid]);
  // Answers for an earlier uuid are never shown, not even in the render before the reload starts.
  const current = data?.uuid === uuid ? data : undefined;
  const waiting = loading || (data !== undefined && !current);

  let content;
  if (waiting) {
    content = <ReaderNotice label="Loading article…" text="Fetching from Yahoo Finance…" tone="waiting" />;
  } else if (!current?.article) {
    content = (
      <ReaderNotice
        label={
          <button type="button" class="reader-back quiet-button" onClick={onBackToNews}>
            ← News
          </button>
        }
        text="Article not found."
        tone="missing"
      />
    );
  } else {
    content = (
      <>
        <ArticlePanel answer={current.article} onBackToNews={onBackToNews} />
        <MoreNewsPanel
          headlines={current.more}
          shownUuid={current.article.item.uuid}
          onBackToNews={onBackToNews}
          onOpenArticle={onOpenArticle}
        />
      </>
    );
  }
  return <div class="article-reader screen-stack">{content}</div>;
}
