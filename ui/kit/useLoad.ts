// The one way views load data: load on mount and whenever the inputs change, refresh on an
// interval, and never let an answer that is out of date reach the screen. An answer is out
// of date when the inputs changed since its load started, the view is gone, or a load that
// started later has already answered.
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';

export interface LoadState<T> {
  /**
   * The last answer; undefined before the first one, and (unless the options keep it) after a
   * change of inputs and after a failure.
   */
  data: T | undefined;
  /** What the last load failed with; undefined after a success. */
  error: unknown;
  /** True until the first answer for the current inputs; refreshes do not set it again. */
  loading: boolean;
  /** True while the load started last has not answered: the first load, a refresh or a reload. */
  busy: boolean;
  /** Starts another load now, as the interval would. */
  reload: () => void;
}

export interface LoadOptions {
  /** Refresh period in milliseconds; no refresh when absent or not above 0. */
  intervalMs?: number;
  /** Keep showing the previous inputs' data until the new inputs' first answer arrives. */
  keepOnChange?: boolean;
  /** Keep the data a failed load would blank; the failure is still reported in `error`. */
  keepOnFailure?: boolean;
}

type Settled<T> = Omit<LoadState<T>, 'reload'>;

export function useLoad<T>(load: () => Promise<T>, deps: readonly unknown[], options: LoadOptions = {}): LoadState<T> {
  const [state, setState] = useState<Settled<T>>({ data: undefined, error: undefined, loading: true, busy: true });
  const loadRef = useRef(load);
  loadRef.current = load;
  const optionsRef = useRef(options);
  optionsRef.current = options;
  const nextSeq = useRef(0);
  const appliedSeq = useRef(-1);
  /** Loads numbered below this belong to earlier inputs or an unmounted view. */
  const staleBefore = useRef(0);

  const start = useCallback(() => {
    const seq = nextSeq.current++;
    setState((previous) => (previous.busy ? previous : { ...previous, busy: true }));
    const apply = (next: (previous: Settled<T>) => Omit<Settled<T>, 'loading' | 'busy'>) => {
      if (seq < staleBefore.current || seq < appliedSeq.current) return;
      appliedSeq.current = seq;
      const last = seq === nextSeq.current - 1;
      setState((previous) => ({ ...next(previous), loading: false, busy: last ? false : previous.busy }));
    };
    let answer: Promise<T>;
    try {
      answer = Promise.resolve(loadRef.current());
    } catch (error) {
      answer = Promise.reject(error);
    }
    answer.then(
      (data) => apply(() => ({ data, error: undefined })),
      (error: unknown) =>
        apply((previous) => ({
          data: optionsRef.current.keepOnFailure ? previous.data : undefined,
          error: error ?? new Error('load failed'),
        })),
    );
  }, []);

  const { intervalMs } = options;
  const firstRun = useRef(true);
  const mounted = useRef(false);
  useEffect(() => {
    mounted.current = true;
    if (!firstRun.current) {
      const keep = optionsRef.current.keepOnChange;
      setState((previous) => ({ data: keep ? previous.data : undefined, error: undefined, loading: true, busy: true }));
    }
    firstRun.current = false;
    start();
    const timer = intervalMs && intervalMs > 0 ? setInterval(start, intervalMs) : undefined;
    return () => {
      clearInterval(timer);
      mounted.current = false;
      // Deliberately the count at clean-up time: every load started so far is now stale.
      // eslint-disable-next-line react-hooks/exhaustive-deps
      staleBefore.current = nextSeq.current;
    };
    // The caller's deps decide when to load again; start is stable.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [...deps, intervalMs]);

  const reload = useCallback(() => {
    if (mounted.current) start();
  }, [start]);

  return { ...state, reload };
}
