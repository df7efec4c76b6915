// The day's small charts of a list's symbols (produced by the service's /api/spark): one
// request per 100 symbols, never one per symbol. Never throws: a failed request leaves its
// symbols out.
import { recordMember } from './answer-members';
import { percentEncode } from './percent-encode';
import { apiRequest } from './request';
import { isFiniteNumber, isPlainObject } from './value-guards';

/** The most symbols the service answers in one request. */
export const SPARK_BATCH_SIZE = 100;

export interface SparkPoint {
  /** Seconds since 1970-01-01 UTC. */
  t: number;
  c: number;
}

export interface Spark {
  previousClose?: number;
  /** Ascending in time. */
  points: SparkPoint[];
}

function readSpark(value: unknown): Spark | undefined {
  if (!isPlainObject(value) || !Array.isArray(value.points)) return undefined;
  const points = value.points.filter(
    (p): p is SparkPoint => isPlainObject(p) && isFiniteNumber(p.t) && isFiniteNumber(p.c),
  );
  return { previousClose: isFiniteNumber(value.previousClose) ? value.previousClose : undefined, points };
}

async function fetchBatch(symbols: readonly string[]): Promise<[string, Spark][]> {
  try {
    const path = `/api/spark?symbols=${symbols.map(percentEncode).join(',')}&range=1d`;
    const answer = recordMember<Record<string, unknown>>(await apiRequest(path), 'spark') ?? {};
    return Object.entries(answer).flatMap(([symbol, value]) => {
      const spark = readSpark(value);
      return spark ? [[symbol.toUpperCase(), spark] as [string, Spark]] : [];
    });
  } catch {
    return [];
  }
}

/** Sparks by upper-cased symbol; each symbol is asked for once, in list order. */
export async function fetchSparks(symbols: readonly string[]): Promise<Map<string, Spark>> {
  const distinct = [...new Set(symbols)];
  const batches: string[][] = [];
  for (let at = 0; at < distinct.length; at += SPARK_BATCH_SIZE)
    batches.push(distinct.slice(at, at + SPARK_BATCH_SIZE));
  const answers = await Promise.all(batches.map(fetchBatch));
  return new Map(answers.flat());
}
