import { OutsideLink } from './OutsideLink';
import './ArticleFallback.css';

export interface ArticleFallbackProps {
  /** Why the service has no body: "fetch" when the page could not be fetched. */
  reason: string | undefined;
  link: string | null | undefined;
}

/** Shown instead of the body when the service could not fetch or extract it. */
export function ArticleFallback({ reason, link }: ArticleFallbackProps) {
  const why =
    reason === 'fetch'
      ? "Couldn't fetch this article server-side."
      : "Couldn't extract a readable article body from this page.";
  return (
    <div class="article-fallback">
      <p class="article-fallback-text text-secondary">{`${why} Read it at the publisher:`}</p>
      <OutsideLink class="article-fallback-link truncate num" href={link}>{`${link ?? ''} ↗`}</OutsideLink>
    </div>
  );
}
