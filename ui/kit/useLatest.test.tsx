import { cleanup, render } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { useLatest, type Latest } from './useLatest';

let latest: Latest;
function Probe() {
  latest = useLatest();
  return null;
}

afterEach(cleanup);

describe('useLatest', () => {
  it('keeps only the newest turn current, and none once the view is gone', () => {
    const view = render(<Probe />);
    const first = latest.next();
    expect([latest.shown(), first()]).toEqual([true, true]);
    const second = latest.next();
    expect([first(), second()]).toEqual([false, true]);
    view.rerender(<Probe />);
    expect(second()).toBe(true);
    view.unmount();
    expect([latest.shown(), second()]).toEqual([false, false]);
  });
});
