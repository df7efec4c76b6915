// The charts of the compared symbols over the page's range: one request per symbol and
// range, kept for the life of the page, so adding a third symbol does not ask again for
// the first two. An answer for a symbol or range no longer shown is simply not used.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useLatest } from '../../kit/useLatest';
import { fetchChart } from '../../api/market';
import type { ChartPoint } from '../../api/market-types';
import type { ComparedLine } from './chart-layers';

const NO_LINES: ComparedLine[] = [];
const keyOf = (symbol: string, range: string) => `${symbol} ${range}`;

export function useComparedCharts(
  symbols: readonly string[],
  range: string,
  enabled: boolean,
): readonly ComparedLine[] {
  const [loaded, setLoaded] = useState<ReadonlyMap<string, readonly ChartPoint[]>>(new Map());
  const asked = useRef(new Set<string>());
  const latest = useLatest();

  useEffect(() => {
    if (!enabled) return;
    for (const symbol of symbols) {
      const key = keyOf(symbol, range);
      if (asked.current.has(key)) continue;
      asked.current.add(key);
      void fetchChart(symbol, range).then((points) => {
        // A failed load may be asked again when the symbol is next shown.
        if (points.length === 0) asked.current.delete(key);
        if (latest.shown()) setLoaded((before) => new Map(before).set(key, points));
      });
    }
  }, [symbols, range, enabled, latest]);

  return useMemo(() => {
    if (!enabled) return NO_LINES;
    const lines: ComparedLine[] = [];
    for (const symbol of symbols) {
      const points = loaded.get(keyOf(symbol, range));
      if (points) lines.push({ symbol, points });
    }
    return lines.length ? lines : NO_LINES;
  }, [symbols, range, enabled, loaded]);
}
