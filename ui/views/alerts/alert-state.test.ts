import { describe, expect, it, vi } from 'vitest';
import { lastFiredText } from './alert-state';

describe('lastFiredText', () => {
  it('writes the time as the machine writes dates, without a formatter per call', () => {
    const toLocale = vi.spyOn(Date.prototype, 'toLocaleString');
    const built = vi.spyOn(Intl, 'DateTimeFormat');
    const times = [Date.UTC(2026, 0, 2, 3, 4, 5), Date.UTC(2026, 11, 21, 23, 59, 59), 1];
    try {
      const texts = times.map((lastFiredAt) => lastFiredText({ lastFiredAt }));
      expect(toLocale).not.toHaveBeenCalled();
      expect(built).not.toHaveBeenCalled();
      toLocale.mockRestore();
      built.mockRestore();
      expect(texts).toEqual(times.map((t) => `last fired ${new Date(t).toLocaleString()}`));
    } finally {
      toLocale.mockRestore();
      built.mockRestore();
    }
  });
});
