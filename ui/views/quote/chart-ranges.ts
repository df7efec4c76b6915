/** The chart ranges of the quote page, in the order of their buttons. */
export const CHART_RANGES = ['1d', '5d', '1mo', '6mo', '1y', '5y', 'max'] as const;
export type ChartRange = (typeof CHART_RANGES)[number];
export const DEFAULT_CHART_RANGE: ChartRange = '1mo';
