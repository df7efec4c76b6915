// Test stand-ins for the screens: each records how often it was created, the inputs it last
// received and the view commands that reached it, and reads the session as every real view does.
import { useEffect } from 'preact/hooks';
import { useAuth } from '../api/session';
import { useViewCommands } from '../frame/view-commands';

export const mounts: Record<string, number> = {};
export const inputs: Record<string, Record<string, unknown>> = {};
/** The view commands of the frame's shortcuts that reached each probe, in order. */
export const commandCalls: Record<string, unknown[][]> = {};

export function resetProbes(): void {
  for (const record of [mounts, inputs, commandCalls]) {
    for (const name of Object.keys(record)) delete record[name];
  }
}

export function probe(name: string) {
  return function ViewProbe(props: Record<string, unknown>) {
    useAuth();
    inputs[name] = props;
    const record = (...call: unknown[]) => (commandCalls[name] ??= []).push(call);
    useViewCommands({
      pickRange: (range) => record('range', range),
      toggleWatchlist: () => record('watchlist'),
    });
    useEffect(() => {
      mounts[name] = (mounts[name] ?? 0) + 1;
    }, []);
    return <p data-testid="view">{name}</p>;
  };
}

/** The callback input `input` of the view `name`, as last given. */
export function callback(name: string, input: string): (...args: unknown[]) => void {
  const value = inputs[name]?.[input];
  if (typeof value !== 'function') throw new Error(`${name} has no callback ${input}`);
  return value as (...args: unknown[]) => void;
}
