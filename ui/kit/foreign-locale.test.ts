// npm test runs the whole suite a second time under a German locale and a far-off time zone.
// This makes sure that second run really has a machine that formats differently, so the
// formatting tests passing there proves they do not follow the machine.
import { describe, expect, it } from 'vitest';

declare const process: { env: Record<string, string | undefined> };

describe.runIf(process.env.ORVANE_FOREIGN_LOCALE === '1')('the foreign-locale run', () => {
  it('has a machine that writes numbers the German way', () => {
    expect(new Intl.NumberFormat().resolvedOptions().locale).toMatch(/^de/);
    expect((1234.5).toLocaleString()).toBe('1.234,5');
    expect(new Date(0).getTimezoneOffset()).not.toBe(0);
  });
});
