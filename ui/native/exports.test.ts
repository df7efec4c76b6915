import { afterEach, describe, expect, it } from 'vitest';
import { setBridgeForTests } from './bridge';
import { exportFileName, saveExport } from './exports';
import { revealInFolder } from './opener';

afterEach(() => setBridgeForTests());

describe('exportFileName', () => {
  it.each([
    ['holdings', new Date(2026, 11, 21, 0, 0), 'orvane-holdings-2026-12-21.csv'],
    ['watchlist', new Date(2026, 0, 2, 23, 59), 'orvane-watchlist-2026-01-02.csv'],
    ['holdings', new Date(999, 8, 9, 12), 'orvane-holdings-0999-09-09.csv'],
  ] as const)('names a %s export of %s by the local date', (kind, on, name) => {
    expect(exportFileName(kind, on)).toBe(name);
  });
});

describe('saveExport', () => {
  it('hands the name and the text to the shell and answers where it went', async () => {
    const calls: [string, unknown][] = [];
    setBridgeForTests(async (op, args) => {
      calls.push([op, args]);
      return {
        path: '/home/u/Downloads/orvane-holdings-2026-12-21 (2).csv',
        shownPath: '~/Downloads/orvane-holdings-2026-12-21 (2).csv',
      };
    });
    const saved = await saveExport('orvane-holdings-2026-12-21.csv', 'Symbol\nNVDA\n');
    expect(calls).toEqual([['export.save_csv', { name: 'orvane-holdings-2026-12-21.csv', text: 'Symbol\nNVDA\n' }]]);
    expect(saved).toEqual({
      path: '/home/u/Downloads/orvane-holdings-2026-12-21 (2).csv',
      shownPath: '~/Downloads/orvane-holdings-2026-12-21 (2).csv',
    });
  });

  it('rejects with the shell text, and on an answer without a path', async () => {
    setBridgeForTests(async () => {
      throw new Error('export.save_csv: the name must be orvane-holdings-YYYY-MM-DD.csv');
    });
    await expect(saveExport('x.csv', '')).rejects.toThrow('the name must be');
    setBridgeForTests(async () => null);
    await expect(saveExport('orvane-holdings-2026-12-21.csv', '')).rejects.toThrow('without a path');
  });
});

describe('revealInFolder', () => {
  it('asks the shell to show the exported path, and passes its refusal on', async () => {
    const calls: [string, unknown][] = [];
    setBridgeForTests(async (op, args) => {
      calls.push([op, args]);
      if ((args as { path: string }).path !== '/d/orvane-watchlist-2026-12-21.csv') {
        throw new Error('not allowed to reveal /etc: it is no file exported in this run');
      }
      return null;
    });
    await revealInFolder('/d/orvane-watchlist-2026-12-21.csv');
    await expect(revealInFolder('/etc')).rejects.toThrow('no file exported in this run');
    expect(calls[0]).toEqual(['opener.reveal_item_in_dir', { path: '/d/orvane-watchlist-2026-12-21.csv' }]);
  });
});
