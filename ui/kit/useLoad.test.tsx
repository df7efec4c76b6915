import { act, cleanup, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useLoad, type LoadOptions, type LoadState } from './useLoad';
import { answersArrive } from '../testing/answers';

/** A load whose answers the test hands out one by one, in any order. */
function controlledLoad() {
  const calls: Array<{ arg: string; resolve: (v: string) => void; reject: (e: unknown) => void }> = [];
  const load = (arg: string) =>
    new Promise<string>((resolve, reject) => {
      calls.push({ arg, resolve, reject });
    });
  return { calls, load };
}

let seen: LoadState<string>;
interface ProbeProps extends LoadOptions {
  load: (arg: string) => Promise<string>;
  arg: string;
}
function Probe({ load, arg, ...options }: ProbeProps) {
  seen = useLoad(() => load(arg), [arg], options);
  return null;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('useLoad', () => {
  it('loads on mount and shows the answer', async () => {
    const { calls, load } = controlledLoad();
    render(<Probe load={load} arg="AAPL" />);
    expect(calls.map((c) => c.arg)).toEqual(['AAPL']);
    expect(seen).toMatchObject({ data: undefined, loading: true });
    calls[0].resolve('quote A');
    await answersArrive();
    expect(seen).toMatchObject({ data: 'quote A', error: undefined, loading: false });
  });

  it('refreshes on the interval, keeping the shown data until the new answer', async () => {
    const { calls, load } = controlledLoad();
    render(<Probe load={load} arg="A" intervalMs={30_000} />);
    calls[0].resolve('v1');
    await answersArrive();
    act(() => {
      vi.advanceTimersByTime(30_000);
    });
    expect(calls).toHaveLength(2);
    expect(seen).toMatchObject({ data: 'v1', loading: false });
    calls[1].resolve('v2');
    await answersArrive();
    expect(seen.data).toBe('v2');
    act(() => {
      vi.advanceTimersByTime(60_000);
    });
    expect(calls).toHaveLength(4);
  });

  it('blanks the data when a refresh fails', async () => {
    const { calls, load } = controlledLoad();
    render(<Probe load={load} arg="A" intervalMs={1000} />);
    calls[0].resolve('v1');
    await answersArrive();
    act(() => {
      vi.advanceTimersByTime(1000);
    });
    const failure = new Error('403 Forbidden');
    calls[1].reject(failure);
    await answersArrive();
    expect(seen).toMatchObject({ data: undefined, error: failure, loading: false });
  });

  it('drops an answer for the previous inputs and starts over for the new ones', async () => {
    const { calls, load } = controlledLoad();
    const view = render(<Probe load={load} arg="AAPL" />);
    view.rerender(<Probe load={load} arg="NVDA" />);
    expect(calls.map((c) => c.arg)).toEqual(['AAPL', 'NVDA']);
    calls[1].resolve('NVDA quote');
    calls[0].resolve('AAPL quote');
    await answersArrive();
    expect(seen.data).toBe('NVDA quote');
  });

  it('clears what it showed for the previous inputs while the new load runs', async () => {
    const { calls, load } = controlledLoad();
    const view = render(<Probe load={load} arg="AAPL" />);
    calls[0].resolve('AAPL quote');
    await answersArrive();
    view.rerender(<Probe load={load} arg="NVDA" />);
    await answersArrive();
    expect(seen).toMatchObject({ data: undefined, loading: true });
  });

  it('drops a slow refresh answer once a later one has arrived', async () => {
    const { calls, load } = controlledLoad();
    render(<Probe load={load} arg="A" intervalMs={1000} />);
    act(() => {
      vi.advanceTimersByTime(1000);
    });
    calls[1].resolve('newer');
    await answersArrive();
    calls[0].resolve('older');
    await answersArrive();
    expect(seen).toMatchObject({ data: 'newer', loading: false });
  });

  it('stops its timer and ignores answers once unmounted', async () => {
    const { calls, load } = controlledLoad();
    const view = render(<Probe load={load} arg="A" intervalMs={1000} />);
    const last = seen;
    view.unmount();
    act(() => {
      vi.advanceTimersByTime(10_000);
    });
    expect(calls).toHaveLength(1);
    calls[0].resolve('late');
    await answersArrive();
    last.reload();
    expect(calls).toHaveLength(1);
    expect(seen).toBe(last);
  });

  it('reloads on demand, and turns a load that throws at once into an error', async () => {
    let count = 0;
    const load = () => {
      count++;
      if (count === 2) throw new Error('boom');
      return Promise.resolve(`n${count}`);
    };
    render(<Probe load={load} arg="A" />);
    await answersArrive();
    expect(seen.data).toBe('n1');
    act(() => seen.reload());
    await answersArrive();
    expect(seen).toMatchObject({ data: undefined, error: new Error('boom') });
    act(() => seen.reload());
    await answersArrive();
    expect(seen.data).toBe('n3');
  });

  it('is busy while the load started last runs, and loading only until the first answer', async () => {
    const { calls, load } = controlledLoad();
    render(<Probe load={load} arg="A" intervalMs={1000} />);
    expect(seen).toMatchObject({ loading: true, busy: true });
    calls[0].resolve('v1');
    await answersArrive();
    expect(seen).toMatchObject({ loading: false, busy: false });
    act(() => seen.reload());
    act(() => {
      vi.advanceTimersByTime(1000);
    });
    expect(seen).toMatchObject({ loading: false, busy: true });
    // An older answer is shown but the newest load is still under way.
    calls[1].resolve('v2');
    await answersArrive();
    expect(seen).toMatchObject({ data: 'v2', busy: true });
    calls[2].reject(new Error('down'));
    await answersArrive();
    expect(seen).toMatchObject({ data: undefined, busy: false });
  });

  describe('with the keeping options', () => {
    it("keeps the previous inputs' data until the new inputs answer", async () => {
      const { calls, load } = controlledLoad();
      const view = render(<Probe load={load} arg="AAPL" keepOnChange />);
      calls[0].resolve('AAPL quote');
      await answersArrive();
      view.rerender(<Probe load={load} arg="NVDA" keepOnChange />);
      await answersArrive();
      expect(seen).toMatchObject({ data: 'AAPL quote', loading: true });
      calls[1].resolve('NVDA quote');
      await answersArrive();
      expect(seen).toMatchObject({ data: 'NVDA quote', loading: false });
    });

    it('keeps the data through a failed refresh and reports the failure', async () => {
      const { calls, load } = controlledLoad();
      render(<Probe load={load} arg="A" intervalMs={1000} keepOnFailure />);
      calls[0].resolve('v1');
      await answersArrive();
      act(() => {
        vi.advanceTimersByTime(1000);
      });
      const failure = new Error('500 Internal Server Error');
      calls[1].reject(failure);
      await answersArrive();
      expect(seen).toMatchObject({ data: 'v1', error: failure, loading: false });
      act(() => {
        vi.advanceTimersByTime(1000);
      });
      calls[2].resolve('v2');
      await answersArrive();
      expect(seen).toMatchObject({ data: 'v2', error: undefined });
    });
  });
});
