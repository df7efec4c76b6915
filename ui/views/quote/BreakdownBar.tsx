// The analysts' ratings as one bar of up to five segments, strong buy to strong sell, with
// the counts spelled out below it.
import { rawNumber } from '../../api/market';
import type { RecommendationCounts } from '../../api/market-types';
import { formatNumber } from '../../kit/format';
import './BreakdownBar.css';

const RATINGS = [
  { key: 'strongBuy', caption: 'S.Buy', tone: 'strong-buy' },
  { key: 'buy', caption: 'Buy', tone: 'buy' },
  { key: 'hold', caption: 'Hold', tone: 'hold' },
  { key: 'sell', caption: 'Sell', tone: 'sell' },
  { key: 'strongSell', caption: 'S.Sell', tone: 'strong-sell' },
] as const;

export interface BreakdownBarProps {
  counts: RecommendationCounts;
}

export function BreakdownBar({ counts }: BreakdownBarProps) {
  const ratings = RATINGS.map((rating) => ({ ...rating, count: rawNumber(counts[rating.key]) ?? 0 }));
  const sum = ratings.reduce((total, rating) => total + rating.count, 0);
  const total = sum === 0 ? 1 : sum;
  return (
    <div class="breakdown">
      <div class="breakdown-bar">
        {ratings
          .filter((rating) => rating.count > 0)
          .map((rating) => (
            <div
              key={rating.key}
              class={`breakdown-segment breakdown-segment-${rating.tone}`}
              style={{ width: `${(rating.count / total) * 100}%` }}
              title={String(rating.count)}
            />
          ))}
      </div>
      <div class="breakdown-counts caption">
        {ratings.map((rating) => (
          <span key={rating.key} class="breakdown-count">
            {rating.caption} <span class="breakdown-count-value text-secondary num">{formatNumber(rating.count)}</span>
          </span>
        ))}
      </div>
    </div>
  );
}
