import type { ArticleResponse } from '../../api/market-types';
import { DASH, formatRelativeTime } from '../../kit/format';
import { Panel, PanelFooter, PanelHeader } from '../../kit/Panel';
import { ArticleBody } from './ArticleBody';
import { ArticleFallback } from './ArticleFallback';
import { bodyWithinBounds, clipText, MAX_PUBLISHER_CHARS, MAX_TITLE_CHARS } from './article-bounds';
import { articleSizeLabel } from './article-size';
import { OutsideLink } from './OutsideLink';
import './ArticlePanel.css';

export interface ArticlePanelProps {
  answer: ArticleResponse;
  onBackToNews: () => void;
}

/** One article: where it comes from, its title, and its body or a way to the publisher. */
export function ArticlePanel({ answer, onBackToNews }: ArticlePanelProps) {
  const { item, article } = answer;
  const age = formatRelativeTime(item.providerPublishTime);
  const publisher = item.publisher ? clipText(item.publisher, MAX_PUBLISHER_CHARS) : undefined;
  const body = article.ok ? (article.contentHtml ?? '') : undefined;
  const readable = body !== undefined && bodyWithinBounds(body);
  const size = article.ok ? articleSizeLabel(article.length) : undefined;

  const crumbs = (
    <span class="article-crumbs row">
      <button type="button" class="article-back quiet-button" onClick={onBackToNews}>
        News
      </button>
      <span class="article-separator separator">/</span>
      <span class="article-crumb-publisher text-secondary plain-case num">{publisher || 'Article'}</span>
      <span class="article-separator separator">·</span>
      <span class="article-crumb-age text-muted plain-case num">{age}</span>
    </span>
  );

  return (
    <Panel class="article-panel">
      <PanelHeader
        label={crumbs}
        actions={
          <OutsideLink class="article-original caps" href={item.link}>
            Open original ↗
          </OutsideLink>
        }
      />
      <div class="article-main">
        <h1 class="article-title">{item.title && clipText(item.title, MAX_TITLE_CHARS)}</h1>
        <div class="article-meta">
          <span>{publisher || DASH}</span>
          <span class="article-meta-separator separator-spaced">·</span>
          <span class="article-meta-age plain-case num">{age}</span>
        </div>
        <div class="article-content">
          {readable ? (
            <ArticleBody html={body} />
          ) : (
            // A body too large to lay out safely reads as one that could not be extracted.
            <ArticleFallback reason={article.ok ? 'extract' : article.reason} link={item.link} />
          )}
        </div>
      </div>
      <PanelFooter>
        {`Source · ${publisher || DASH} · via Yahoo Finance`}
        {size && (
          <>
            <span class="article-meta-separator separator-spaced">·</span>
            <span class="article-size plain-case num">{size}</span>
          </>
        )}
      </PanelFooter>
    </Panel>
  );
}
