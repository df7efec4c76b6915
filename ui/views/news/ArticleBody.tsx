import { useMemo } from 'preact/hooks';
import { sanitizeArticle } from './sanitize-article';
import './ArticleBody.css';

/** The service's extracted article markup, sanitised before it reaches the page. */
export function ArticleBody({ html }: { html: string }) {
  const safe = useMemo(() => sanitizeArticle(html), [html]);
  return <div class="article-body" dangerouslySetInnerHTML={{ __html: safe }} />;
}
