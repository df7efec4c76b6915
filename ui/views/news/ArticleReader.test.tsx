import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ArticleContent, ArticleResponse, NewsItem } from '../../api/market-types';
import { failWith, requests } from '../../testing/fake-http';
import { resetFakes } from '../../testing/reset';
import { articleSizeLabel } from './article-size';
import { ArticleReader } from './ArticleReader';
import { headline, headlines, newsQueries, serveNews, type NewsTables } from '../../testing/news-service';

vi.mock('../../native/http', () => import('../../testing/fake-http'));

const calls: string[] = [];
const opened: string[] = [];

function reader(uuid: string) {
  return <ArticleReader uuid={uuid} onBackToNews={() => calls.push('back')} onOpenArticle={(id) => opened.push(id)} />;
}

function show(uuid: string, tables: NewsTables) {
  const service = serveNews(tables);
  return { ...render(reader(uuid)), service };
}

function articleOf(item: NewsItem, article: ArticleContent): ArticleResponse {
  return { item, article };
}

const okBody = (contentHtml: string, length?: number) => ({ ok: true, contentHtml, length }) as ArticleContent;

const text = (selector: string) => document.querySelector(selector)?.textContent;

beforeEach(() => {
  resetFakes();
  calls.length = 0;
  opened.length = 0;
});
afterEach(cleanup);

describe('ArticleReader', () => {
  it('shows the loading state first and asks for the article and 8 headlines at once', async () => {
    const { service } = show('a1', { hold: /^\/api\/news/ });
    expect(screen.getByText('Loading article…')).toBeTruthy();
    expect(screen.getByText('Fetching from Yahoo Finance…')).toBeTruthy();
    await waitFor(() => expect(requests).toHaveLength(2));
    expect(new URL(requests[0].url).pathname).toBe('/api/news/article/a1');
    expect(newsQueries(requests)).toEqual([['stock market', '8']]);
    await act(async () => service.release());
  });

  it('shows the article with its crumbs, body, footer and the other headlines', async () => {
    const item = headline('a1', { title: 'Markets rally', publisher: 'Reuters' });
    const body =
      '<p>First <a href="https://ref.test/x">ref</a></p><script>window.__ran = 1</script><img src="https://img.test/c.png" onerror="window.__ran = 1">';
    const more = [...headlines('m', 3), headline('a1'), ...headlines('n', 4)];
    show('a1', { articles: { a1: articleOf(item, okBody(body, 2400)) }, news: { 'stock market': more } });

    expect(await screen.findByRole('heading', { name: 'Markets rally' })).toBeTruthy();
    expect(text('.article-crumbs')).toBe('News/Reuters·2h ago');
    expect(text('.article-meta')).toBe('Reuters·2h ago');
    expect(text('.panel-footer')).toBe('Source · Reuters · via Yahoo Finance·~2k chars');

    const original = screen.getByRole('link', { name: 'Open original ↗' });
    expect([original.getAttribute('href'), original.getAttribute('target'), original.getAttribute('rel')]).toEqual([
      'https://news.test/a1',
      '_blank',
      'noreferrer noopener',
    ]);
    const content = document.querySelector('.article-body')!;
    expect(content.innerHTML).toBe(
      '<p>First <a href="https://ref.test/x" target="_blank" rel="noreferrer noopener">ref</a></p><img src="https://img.test/c.png">',
    );

    const rows = [...document.querySelectorAll('.more-news .headline-row-title')].map((t) => t.textContent);
    expect(rows).toEqual(['Title m1', 'Title m2', 'Title m3', 'Title n1', 'Title n2', 'Title n3', 'Title n4']);
    fireEvent.click(screen.getByText('Title n2'));
    expect(opened).toEqual(['n2']);
    fireEvent.click(screen.getByRole('button', { name: 'News' }));
    fireEvent.click(screen.getByRole('button', { name: 'All →' }));
    expect(calls).toEqual(['back', 'back']);
  });

  it('fills in for a missing publisher and shows no size for a zero length', async () => {
    const item = headline('a1', { publisher: null });
    show('a1', { articles: { a1: articleOf(item, okBody('<p>x</p>', 0)) } });
    await screen.findByText('Title a1');
    expect(text('.article-crumb-publisher')).toBe('Article');
    expect(text('.article-meta')).toBe('—·2h ago');
    expect(text('.panel-footer')).toBe('Source · — · via Yahoo Finance');
    expect(document.querySelector('.more-news .headline-row')).toBeNull();
  });

  it.each([
    ['an id the service does not know', () => serveNews({})],
    ['a failed request', () => failWith('connection refused')],
  ])('shows "Article not found." for %s', async (_name, arrange) => {
    arrange();
    render(reader('zz'));
    fireEvent.click(await screen.findByRole('button', { name: '← News' }));
    expect(screen.getByText('Article not found.')).toBeTruthy();
    expect(calls).toEqual(['back']);
  });

  it.each([
    ['fetch', "Couldn't fetch this article server-side. Read it at the publisher:"],
    ['extract', "Couldn't extract a readable article body from this page. Read it at the publisher:"],
    [undefined, "Couldn't extract a readable article body from this page. Read it at the publisher:"],
  ])('shows the fallback box for reason %s', async (reason, sentence) => {
    const item = headline('a1');
    show('a1', { articles: { a1: articleOf(item, { ok: false, reason } as ArticleContent) } });
    expect(await screen.findByText(sentence)).toBeTruthy();
    const link = screen.getByRole('link', { name: 'https://news.test/a1 ↗' });
    expect([link.getAttribute('href'), link.getAttribute('target')]).toEqual(['https://news.test/a1', '_blank']);
    expect(document.querySelector('.article-body')).toBeNull();
    expect(text('.panel-footer')).toBe('Source · Wire · via Yahoo Finance');
  });

  it('offers the publisher instead of laying out a body over its bounds, and clips long names', async () => {
    const nested = '<div>'.repeat(50_000) + 'deep' + '</div>'.repeat(50_000);
    const item = headline('a1', { title: 'T'.repeat(20_000), publisher: 'P'.repeat(20_000) });
    show('a1', { articles: { a1: articleOf(item, okBody(nested, 4)) } });
    expect(
      await screen.findByText("Couldn't extract a readable article body from this page. Read it at the publisher:"),
    ).toBeTruthy();
    expect(document.querySelector('.article-body')).toBeNull();
    expect(text('.article-title')).toHaveLength(300);
    expect(text('.article-title')!.endsWith('…')).toBe(true);
    expect(text('.article-crumb-publisher')).toHaveLength(80);
  });

  it('gives a publisher link that would run code no address', async () => {
    const item = headline('a1', { link: 'javascript:window.__ran=1' });
    show('a1', { articles: { a1: articleOf(item, { ok: false, reason: 'fetch' }) } });
    await screen.findByText('Title a1');
    const links = [...document.querySelectorAll('.article-panel a')];
    expect(links.map((a) => a.hasAttribute('href'))).toEqual([false, false]);
  });

  it('reloads in place for a new uuid and drops the answer for the old one', async () => {
    const articles = {
      a1: articleOf(headline('a1', { title: 'First story' }), okBody('<p>one</p>', 1000)),
      b2: articleOf(headline('b2', { title: 'Second story' }), okBody('<p>two</p>', 1000)),
    };
    const { rerender } = show('b2', { articles, news: { 'stock market': [] } });
    await screen.findByText('Second story');

    const held = serveNews({ articles, news: { 'stock market': [] }, hold: /article\/a1$/ });
    rerender(reader('a1'));
    expect(screen.getByText('Loading article…')).toBeTruthy();
    expect(screen.queryByText('Second story')).toBeNull();

    serveNews({ articles, news: { 'stock market': [] } });
    rerender(reader('b2'));
    await screen.findByText('Second story');
    await act(async () => held.release());
    await act(async () => {});
    expect(screen.queryByText('First story')).toBeNull();
    expect(screen.getByText('Second story')).toBeTruthy();
  });
});

describe('articleSizeLabel', () => {
  it.each([
    [1499, '~1k chars'],
    [1500, '~2k chars'],
    [400, '~0k chars'],
    [2500, '~3k chars'],
    [12345, '~12k chars'],
    [0, undefined],
    [undefined, undefined],
    [null, undefined],
  ])('shows %j as %j', (length, label) => {
    expect(articleSizeLabel(length)).toBe(label);
  });
});
