// Test stand-ins for the screens: each records how often it was created and the inputs it
// last received, and reads the session as every real view does.
import { useEffect } from 'preact/hooks';
import { useAuth } from '../api/session';

export const mounts: Record<string, number> = {};
export const inputs: Record<string, Record<string, unknown>> = {};

export function resetProbes(): void {
  for (const name of Object.keys(mounts)) delete mounts[name];
  for (const name of Object.keys(inputs)) delete inputs[name];
}

export function probe(name: string) {
  return function ViewProbe(props: Record<string, unknown>) {
    useAuth();
    inputs[name] = props;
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
