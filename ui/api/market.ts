// The eight market-data reads and the service's status. None ever throws: any failure, or an answer without the
// expected member, yields undefined for a record and [] for a list.
import { listMember, recordMember } from './answer-members';
import { percentEncode } from './percent-encode';
import { ApiError, apiRequest } from './request';
import { isFiniteNumber, isPlainObject } from './value-guards';
import type {
  ArticleResponse,
  ChartPoint,
  Mover,
  NewsItem,
  NumberOrRaw,
  Quote,
  QuoteSummary,
  SearchResult,
  ServiceStatus,
} from './market-types';

async function readRecord<T>(path: string, member: string): Promise<T | undefined> {
  try {
    return recordMember<T>(await apiRequest(path), member);
  } catch {
    return undefined;
  }
}

async function readList<T>(path: string, member: string): Promise<T[]> {
  try {
    return listMember<T>(await apiRequest(path), member);
  } catch {
    return [];
  }
}

export function fetchQuote(symbol: string): Promise<Quote | undefined> {
  return readRecord<Quote>(`/api/quote/${percentEncode(symbol)}`, 'quote');
}

/** One request for all symbols, in the given order, repeats kept; none for an empty list. */
export async function fetchQuotes(symbols: readonly string[]): Promise<Quote[]> {
  return (await fetchQuotesIfAnswered(symbols)) ?? [];
}

/** `range` is one of the chart's fixed range words and is sent as it is. */
export function fetchChart(symbol: string, range: string): Promise<ChartPoint[]> {
  return readList<ChartPoint>(`/api/quote/${percentEncode(symbol)}/chart?range=${range}`, 'points');
}

export function fetchSummary(symbol: string): Promise<QuoteSummary | undefined> {
  return readRecord<QuoteSummary>(`/api/quote/${percentEncode(symbol)}/summary`, 'summary');
}

/** The text travels exactly as typed; a blank text makes no request. */
export async function searchSymbols(text: string): Promise<SearchResult[]> {
  if (text.trim() === '') return [];
  return readList<SearchResult>(`/api/search?q=${percentEncode(text)}`, 'results');
}

export function fetchMovers(type = 'day_gainers', count = 10): Promise<Mover[]> {
  return readList<Mover>(`/api/movers?type=${type}&count=${count}`, 'items');
}

/** The query of the market-wide headlines, which the service also answers by default. */
export const MARKET_NEWS_QUERY = 'stock market';

export function fetchNews(query = MARKET_NEWS_QUERY, limit = 20): Promise<NewsItem[]> {
  return readList<NewsItem>(`/api/news?q=${percentEncode(query)}&limit=${limit}`, 'items');
}

/** The whole answer, unexamined; undefined on any failure (an unknown uuid is an error status). */
export async function fetchArticle(uuid: string): Promise<ArticleResponse | undefined> {
  try {
    return await apiRequest<ArticleResponse>(`/api/news/article/${percentEncode(uuid)}`);
  } catch {
    return undefined;
  }
}

/** Whether market data is live; undefined on any failure or an answer of another shape. */
export async function fetchServiceStatus(): Promise<ServiceStatus | undefined> {
  try {
    const answer = await apiRequest<unknown>('/api/status');
    if (!isPlainObject(answer) || typeof answer.market !== 'string' || typeof answer.state !== 'string')
      return undefined;
    return answer as unknown as ServiceStatus;
  } catch {
    return undefined;
  }
}

/** The number a summary field carries, or undefined when it is neither a number nor {raw: number}. */
export function rawNumber(value: NumberOrRaw | string | null | undefined): number | undefined {
  if (typeof value === 'number') return isFiniteNumber(value) ? value : undefined;
  if (isPlainObject(value) && isFiniteNumber(value.raw)) return value.raw;
  return undefined;
}

/** A summary date in milliseconds: values above 10^12 already are, smaller ones are seconds. */
export function summaryDateMs(value: NumberOrRaw | string | null | undefined): number | undefined {
  const n = rawNumber(value);
  if (n === undefined) return undefined;
  return n > 1e12 ? n : n * 1000;
}

/**
 * Whether the service knows a symbol: false only when it answers 404 for its quote,
 * undefined when that cannot be told (no connection, another failure).
 */
export async function symbolKnown(symbol: string): Promise<boolean | undefined> {
  try {
    await apiRequest(`/api/quote/${percentEncode(symbol)}`);
    return true;
  } catch (failure) {
    return failure instanceof ApiError && failure.status === 404 ? false : undefined;
  }
}

/** The quotes of one batch request, or undefined when the request failed (not an empty answer). */
export async function fetchQuotesIfAnswered(symbols: readonly string[]): Promise<Quote[] | undefined> {
  if (symbols.length === 0) return [];
  try {
    const answer = await apiRequest(`/api/quote/batch?symbols=${symbols.map(percentEncode).join(',')}`);
    return listMember<Quote>(answer, 'quotes');
  } catch {
    return undefined;
  }
}

/** The most symbols the service quotes in one batch request (it refuses longer lists). */
export const QUOTE_BATCH_LIMIT = 200;

/**
 * Quotes for any number of symbols, in batches the service accepts, sent together. Each
 * batch's symbols come back with its answer, or with undefined when that batch failed.
 */
export function fetchQuoteBatches(
  symbols: readonly string[],
): Promise<Array<{ symbols: readonly string[]; quotes: Quote[] | undefined }>> {
  const batches: string[][] = [];
  for (let i = 0; i < symbols.length; i += QUOTE_BATCH_LIMIT) batches.push(symbols.slice(i, i + QUOTE_BATCH_LIMIT));
  return Promise.all(batches.map(async (batch) => ({ symbols: batch, quotes: await fetchQuotesIfAnswered(batch) })));
}
