// The figures of the quote page, read from the quote and the summary. Where two sources are
// named the first that holds a finite number wins; summary fields are read with rawNumber.
import { rawNumber, summaryDateMs } from '../../api/market';
import type { NumberOrRaw, Quote, QuoteSummary, RecommendationCounts } from '../../api/market-types';
import { DASH, formatPercent } from '../../kit/format';

type Field = NumberOrRaw | string | null | undefined;
type Section = Record<string, Field>;

export interface QuoteFigures {
  price?: number;
  targetMean?: number;
  targetHigh?: number;
  targetLow?: number;
  recommendationMean?: number;
  analystCount?: number;
  /** Percent from the price to the target mean. */
  upside?: number;
  businessSummary: string;
  sector: string;
  industry: string;
  website: string;
  employees?: number;
  marketCap?: number;
  enterpriseValue?: number;
  trailingPE?: number;
  forwardPE?: number;
  peg?: number;
  priceToBook?: number;
  priceToSales?: number;
  evToRevenue?: number;
  evToEbitda?: number;
  revenue?: number;
  ebitda?: number;
  // Fractions: 0.25 means 25 %.
  grossMargin?: number;
  operatingMargin?: number;
  profitMargin?: number;
  returnOnAssets?: number;
  returnOnEquity?: number;
  revenueGrowth?: number;
  earningsGrowth?: number;
  dividendYield?: number;
  payoutRatio?: number;
  insiders?: number;
  institutions?: number;
  shortPercentOfFloat?: number;
  epsTrailing?: number;
  epsForward?: number;
  dividendRate?: number;
  /** Already in percent. */
  fiveYearAvgYield?: number;
  exDividendDate: string;
  floatShares?: number;
  sharesOutstanding?: number;
  shortRatio?: number;
  beta?: number;
  volume?: number;
  avgVolume3m?: number;
  avgVolume10d?: number;
  fiftyDayAverage?: number;
  twoHundredDayAverage?: number;
  /** The latest rating breakdown, when the summary has one. */
  breakdown?: RecommendationCounts;
}

function finite(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}

function section(value: unknown): Section {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Section) : {};
}

function text(value: Field): string {
  return typeof value === 'string' ? value : '';
}

/** The latest breakdown: the first entry of the trend list, if any. */
function latestBreakdown(summary: QuoteSummary | undefined): RecommendationCounts | undefined {
  const trend = section(summary?.recommendationTrend).trend;
  if (!Array.isArray(trend) || trend.length === 0) return undefined;
  const first: unknown = trend[0];
  return first !== null && typeof first === 'object' ? (first as RecommendationCounts) : {};
}

/** (target − price) / price in percent; absent unless both are present and not zero. */
export function upsidePercent(price: number | undefined, target: number | undefined): number | undefined {
  if (price === undefined || target === undefined || price === 0 || target === 0) return undefined;
  return ((target - price) / price) * 100;
}

export function quoteFigures(quote: Quote | undefined, summary: QuoteSummary | undefined): QuoteFigures {
  const q = quote ?? ({} as Partial<Quote>);
  const fd = section(summary?.financialData);
  const ap = section(summary?.assetProfile);
  const sd = section(summary?.summaryDetail);
  const ks = section(summary?.defaultKeyStatistics);
  const price = finite(q.regularMarketPrice);
  const targetMean = rawNumber(fd.targetMeanPrice);
  return {
    price,
    targetMean,
    targetHigh: rawNumber(fd.targetHighPrice),
    targetLow: rawNumber(fd.targetLowPrice),
    recommendationMean: rawNumber(fd.recommendationMean),
    analystCount: rawNumber(fd.numberOfAnalystOpinions),
    upside: upsidePercent(price, targetMean),
    businessSummary: text(ap.longBusinessSummary),
    sector: text(ap.sector),
    industry: text(ap.industry),
    website: text(ap.website),
    employees: rawNumber(ap.fullTimeEmployees),
    marketCap: finite(q.marketCap) ?? rawNumber(sd.marketCap),
    enterpriseValue: rawNumber(ks.enterpriseValue),
    trailingPE: finite(q.trailingPE) ?? rawNumber(sd.trailingPE),
    forwardPE: finite(q.forwardPE) ?? rawNumber(sd.forwardPE),
    peg: rawNumber(ks.pegRatio),
    priceToBook: rawNumber(ks.priceToBook),
    priceToSales: rawNumber(sd.priceToSalesTrailing12Months),
    evToRevenue: rawNumber(ks.enterpriseToRevenue),
    evToEbitda: rawNumber(ks.enterpriseToEbitda),
    revenue: rawNumber(fd.totalRevenue),
    ebitda: rawNumber(fd.ebitda),
    grossMargin: rawNumber(fd.grossMargins),
    operatingMargin: rawNumber(fd.operatingMargins),
    profitMargin: rawNumber(fd.profitMargins) ?? rawNumber(ks.profitMargins),
    returnOnAssets: rawNumber(fd.returnOnAssets),
    returnOnEquity: rawNumber(fd.returnOnEquity),
    revenueGrowth: rawNumber(fd.revenueGrowth),
    earningsGrowth: rawNumber(fd.earningsGrowth),
    epsTrailing: rawNumber(ks.trailingEps),
    epsForward: rawNumber(ks.forwardEps),
    dividendYield: finite(q.dividendYield) ?? rawNumber(sd.dividendYield),
    dividendRate: rawNumber(sd.dividendRate),
    payoutRatio: rawNumber(sd.payoutRatio),
    fiveYearAvgYield: rawNumber(sd.fiveYearAvgDividendYield),
    exDividendDate: formatSummaryDate(sd.exDividendDate),
    floatShares: rawNumber(ks.floatShares),
    sharesOutstanding: rawNumber(ks.sharesOutstanding),
    insiders: rawNumber(ks.heldPercentInsiders),
    institutions: rawNumber(ks.heldPercentInstitutions),
    shortPercentOfFloat: rawNumber(ks.shortPercentOfFloat),
    shortRatio: rawNumber(ks.shortRatio),
    beta: rawNumber(ks.beta) ?? rawNumber(sd.beta),
    volume: finite(q.regularMarketVolume),
    avgVolume3m: rawNumber(sd.averageVolume) ?? finite(q.averageDailyVolume3Month),
    avgVolume10d: rawNumber(sd.averageVolume10days),
    fiftyDayAverage: rawNumber(sd.fiftyDayAverage),
    twoHundredDayAverage: rawNumber(sd.twoHundredDayAverage),
    breakdown: latestBreakdown(summary),
  };
}

const summaryDateFormat = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', year: 'numeric' });

/** A summary date as "Feb 10, 2025" in the local time zone; "—" when absent or out of range. */
export function formatSummaryDate(value: Field): string {
  const ms = summaryDateMs(value);
  if (ms === undefined) return DASH;
  const date = new Date(ms);
  return Number.isNaN(date.getTime()) ? DASH : summaryDateFormat.format(date);
}

const CONSENSUS = ['Strong Buy', 'Buy', 'Hold', 'Sell', 'Strong Sell'];

/** The consensus text of a recommendation mean, taken to the nearest whole, halves up. */
export function consensusLabel(mean: number | undefined): string {
  if (mean === undefined || !Number.isFinite(mean)) return DASH;
  return CONSENSUS[Math.floor(mean + 0.5) - 1] ?? DASH;
}

/** A fraction as a signed percent: 0.0044 → +0.44%. */
export function fractionPercent(fraction: number | undefined, decimals: number): string {
  return formatPercent(fraction === undefined ? undefined : fraction * 100, decimals);
}

/** A value already in percent, two decimals and no sign: 0.61 → 0.61%. */
export function plainPercent(value: number | undefined): string {
  return value === undefined ? DASH : `${value.toFixed(2)}%`;
}
