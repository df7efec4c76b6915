import { describe, expect, it, vi } from 'vitest';
import { loadWithHeadStart, startAhead } from './head-start';

// The tests run in Node, which reports a failure that nobody handled by this event.
declare const process: {
  on(event: 'unhandledRejection', listener: (reason: unknown) => void): void;
  off(event: 'unhandledRejection', listener: (reason: unknown) => void): void;
};

/**
 * A load that counts its calls and answers each with its number, or fails when told. Not a
 * vi.fn: that would look at the promises it returns and so handle their failures itself.
 */
function countingLoad(fails = false) {
  const load = (): Promise<number> => {
    load.calls += 1;
    return fails ? Promise.reject(new Error(`failed ${load.calls}`)) : Promise.resolve(load.calls);
  };
  load.calls = 0;
  return load;
}

describe('head start', () => {
  it('hands the load begun ahead to the first taker only, then loads afresh', async () => {
    const load = countingLoad();
    startAhead(load);
    startAhead(load);
    expect(load.calls).toBe(1);
    await expect(loadWithHeadStart(load)).resolves.toBe(1);
    expect(load.calls).toBe(1);
    await expect(loadWithHeadStart(load)).resolves.toBe(2);
    await expect(loadWithHeadStart(load)).resolves.toBe(3);
  });

  it('loads at once when nothing was begun, and keeps loads apart', async () => {
    const ahead = countingLoad();
    const other = countingLoad();
    startAhead(ahead);
    await expect(loadWithHeadStart(other)).resolves.toBe(1);
    await expect(loadWithHeadStart(ahead)).resolves.toBe(1);
  });

  it('hands a failure to its taker as it is, unreported until then', async () => {
    const load = countingLoad(true);
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    try {
      startAhead(load);
      await new Promise((resolve) => setTimeout(resolve, 10));
      expect(unhandled).not.toHaveBeenCalled();
    } finally {
      process.off('unhandledRejection', unhandled);
    }
    await expect(loadWithHeadStart(load)).rejects.toThrow('failed 1');
    await expect(loadWithHeadStart(load)).rejects.toThrow('failed 2');
  });

  it('turns a load that throws at once into a failed answer', async () => {
    const load = vi.fn((): Promise<number> => {
      throw new Error('thrown');
    });
    startAhead(load);
    await expect(loadWithHeadStart(load)).rejects.toThrow('thrown');
  });
});
