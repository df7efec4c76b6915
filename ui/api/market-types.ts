// Records of the market-data service (produced by service/src/market). Fields are optional
// unless noted; views show a dash for a field that is absent or null.

export interface Quote {
  /** Exactly as requested. Required in every quote of a batch. */
  symbol: string;
  shortName?: string | null;
  longName?: string | null;
  /** Last price in `currency`; for yield indices the yield in percent. */
  regularMarketPrice?: number | null;
  regularMarketChange?: number | null;
  /** Percent units: 1.5 means +1.5 %. */
  regularMarketChangePercent?: number | null;
  /** ISO 4217; absent means USD. */
  currency?: string | null;
  exchange?: string | null;
  marketState?: string | null;
  /** Seconds since 1970-01-01 UTC of the last price. */
  regularMarketTime?: number | null;
  regularMarketOpen?: number | null;
  regularMarketPreviousClose?: number | null;
  regularMarketDayLow?: number | null;
  regularMarketDayHigh?: number | null;
  fiftyTwoWeekLow?: number | null;
  fiftyTwoWeekHigh?: number | null;
  regularMarketVolume?: number | null;
  averageDailyVolume3Month?: number | null;
  marketCap?: number | null;
  trailingPE?: number | null;
  forwardPE?: number | null;
  /** A fraction: 0.0123 means 1.23 %. */
  dividendYield?: number | null;
}

export interface Mover {
  symbol: string;
  shortName?: string | null;
  regularMarketPrice?: number | null;
  regularMarketChangePercent?: number | null;
}

export interface ChartPoint {
  /** Seconds since 1970-01-01 UTC. */
  t: number;
  c: number | null;
  /** Volume traded in the sample, where the source has one. */
  v?: number | null;
}

/** GET /api/status: whether the service's market data is live right now. */
export interface ServiceStatus {
  market: 'demo' | 'live' | string;
  state: 'ok' | 'backing-off' | string;
  /** Why, while backing off. */
  reason?: string;
}

/** Note the lower-case n of the name fields, unlike Quote. */
export interface SearchResult {
  symbol: string;
  shortname?: string | null;
  longname?: string | null;
  quoteType?: string | null;
  exchange?: string | null;
}

export interface NewsItem {
  uuid: string;
  title?: string | null;
  publisher?: string | null;
  /** Seconds since 1970-01-01 UTC. */
  providerPublishTime: number;
  link?: string | null;
}

export type ArticleContent =
  | { ok: true; contentHtml: string; length: number }
  /** reason "fetch": the publisher's page could not be fetched; anything else: no readable body. */
  | { ok: false; reason: string };

export interface ArticleResponse {
  item: NewsItem;
  article: ArticleContent;
}

/** A plain number, or an object whose numeric `raw` member is the number. */
export type NumberOrRaw = number | { raw?: unknown; [member: string]: unknown };

type Module = Record<string, NumberOrRaw | string | null | undefined>;

export interface RecommendationCounts {
  strongBuy?: NumberOrRaw;
  buy?: NumberOrRaw;
  hold?: NumberOrRaw;
  sell?: NumberOrRaw;
  strongSell?: NumberOrRaw;
}

/** Fundamentals of one symbol; any module may be absent. */
export interface QuoteSummary {
  financialData?: Module;
  assetProfile?: Module;
  summaryDetail?: Module;
  defaultKeyStatistics?: Module;
  recommendationTrend?: { trend?: RecommendationCounts[] | null } | null;
}
