// Whether the dashboard's quotes are live, from its last quote batch and the service's status.
//
// The rule, kept simple on purpose:
// - Offline: the last batch answered no quote at all (a failure yields the same empty list),
//   or the service says it is backing off from its provider. The reason is the service's.
// - Delayed: among the quotes whose market is in its regular session, the newest
//   regularMarketTime is more than 15 minutes older than the moment the batch answered.
//   Quotes of closed markets never count: their last price is old by nature.
// - Live otherwise, and before the first batch has answered.
import type { Quote, ServiceStatus } from '../../api/market-types';
import { isFiniteNumber, isPlainObject } from '../../api/value-guards';

export const DELAYED_AFTER_S = 15 * 60;

/** One answered quote batch and when it answered. */
export interface QuoteBatch {
  quotes: Quote[];
  answeredAtMs: number;
}

export type LiveState = { kind: 'live' } | { kind: 'delayed' } | { kind: 'offline'; reason: string | undefined };

/** status: the service's last answer to GET /api/status, if any. */
export function liveState(batch: QuoteBatch | undefined, status: ServiceStatus | undefined): LiveState {
  if (!batch) return { kind: 'live' };
  const backingOff = status?.state === 'backing-off';
  if (batch.quotes.length === 0 || backingOff)
    return { kind: 'offline', reason: backingOff ? status?.reason : undefined };
  const openTimes = batch.quotes
    .filter((q) => isPlainObject(q) && q.marketState === 'REGULAR' && isFiniteNumber(q.regularMarketTime))
    .map((q) => q.regularMarketTime as number);
  if (openTimes.length === 0) return { kind: 'live' };
  const newest = Math.max(...openTimes);
  return batch.answeredAtMs / 1000 - newest > DELAYED_AFTER_S ? { kind: 'delayed' } : { kind: 'live' };
}
