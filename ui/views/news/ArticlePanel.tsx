import type { ArticleResponse } from '../../api/market-types';
import { DASH, formatRelativeTime } from '../../kit/format';
import { Panel, PanelFooter, PanelHeader } from '../../kit/Panel';
import { ArticleBody } from './ArticleBody';
import { ArticleFallback } from './ArticleFallback';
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
  const size = article.ok ? articleSizeLabel(article.length) : undefined;

  const crumbs = (
    <span class="article-crumbs">
      <button type="button" class="article-back" onClick={onBackToNews}>
        News
      </button>
      <span class="article-separator">/</span>
      <span class="article-crumb-publisher num">{item.publisher || 'Article'}</span>
      <span class="article-separator">·</span>
      <span class="article-crumb-age num">{age}</span>
    </span>
  );

  return (
    <Panel class="article-panel">
      <PanelHeader
        label={crumbs}
        actions={
          <OutsideLink class="article-original" href={item.link}>
            Open original ↗
          </OutsideLink>
        }
      />
      <div class="article-main">
        <h1 class="article-title">{item.title}</h1>
        <div class="article-meta">
          <span>{item.publisher || DASH}</span>
          <span class="article-meta-separator">·</span>
          <span class="article-meta-age num">{age}</span>
        </div>
        <div class="article-content">
          {article.ok ? (
            <ArticleBody html={article.contentHtml ?? ''} />
          ) : (
            <ArticleFallback reason={article.reason} link={item.link} />
          )}
        </div>
      </div>
      <PanelFooter>
        {`Source · ${item.publisher || DASH} · via Yahoo Finance`}
        {size && (
          <>
            <span class="article-meta-separator">·</span>
            <span class="article-size num">{size}</span>
          </>
        )}
      </PanelFooter>
    </Panel>
  );
}
