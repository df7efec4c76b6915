import { describe, expect, it } from 'vitest';
import { fileRowMessage, holdingsCsv, planHoldingsImport, refuseUnquoted } from './holdings-csv';

const NOW = new Date(2025, 5, 15, 12);
const plan = (text: string) => planHoldingsImport(text, NOW);
const added = (text: string) => plan(text).rows.map((row) => row.holding ?? row.problem);

describe('planHoldingsImport', () => {
  it('reads its own export back', () => {
    const text = holdingsCsv([
      {
        id: 1,
        symbol: 'AAPL',
        shares: 10,
        costBasis: 150.5,
        currency: 'USD',
        purchasedAt: '2025-03-04T00:00:00.000Z',
        notes: 'lot "A", taxable',
      },
      {
        id: 2,
        symbol: 'SHEL.L',
        shares: 1500,
        costBasis: 27.1,
        currency: 'GBP',
        purchasedAt: '2024-01-02T00:00:00.000Z',
      },
    ]);
    expect(text.split('\r\n')[0]).toBe('symbol,shares,cost_basis,currency,purchased_at,notes');
    expect(added(text)).toEqual([
      {
        symbol: 'AAPL',
        shares: 10,
        costBasis: 150.5,
        purchasedAt: '2025-03-04T00:00:00.000Z',
        notes: 'lot "A", taxable',
      },
      { symbol: 'SHEL.L', shares: 1500, costBasis: 27.1, purchasedAt: '2024-01-02T00:00:00.000Z' },
    ]);
  });

  it.each([
    [
      'a US broker (Ticker, Quantity, Average Cost, Trade Date, Description)',
      'Ticker,Quantity,Average Cost,Trade Date,Description\r\nmsft,"1,500",312.5,3/4/2025,Core\r\n',
      { symbol: 'MSFT', shares: 1500, costBasis: 312.5, purchasedAt: '2025-03-04T00:00:00.000Z', notes: 'Core' },
    ],
    [
      'a European broker (";", decimal comma, day first, BOM)',
      '\ufeffSymbol;Qty;Price;Purchase Date;Notes\nSAP.DE;12,5;1.234,50;04.03.2025;\n',
      { symbol: 'SAP.DE', shares: 12.5, costBasis: 1234.5, purchasedAt: '2025-03-04T00:00:00.000Z' },
    ],
    [
      'headers in other cases and spellings, columns in another order',
      'COST BASIS,Date,SHARES,symbol\n10,2025-01-31,2,nvda\n',
      { symbol: 'NVDA', shares: 2, costBasis: 10, purchasedAt: '2025-01-31T00:00:00.000Z' },
    ],
    [
      'no date column (bought today)',
      'symbol,qty,cost\nAAPL,1,2\n',
      { symbol: 'AAPL', shares: 1, costBasis: 2, purchasedAt: '2025-06-15T00:00:00.000Z' },
    ],
  ])('reads %s', (_name, text, holding) => {
    expect(added(text)).toEqual([holding]);
  });

  it.each([['symbol,notes\nAAPL,x\n'], ['AAPL,10,150\n'], ['']])('refuses the layout of %j as a whole', (text) => {
    expect(plan(text)).toEqual({ rows: [], problem: 'Unknown column layout' });
  });

  it('gives each refused row its reason and its line', () => {
    const text = [
      'symbol,shares,cost,date',
      ',1,1,2025-01-01',
      'A,10 shares,1,2025-01-01',
      'B,1,12abc,2025-01-01',
      'C,1,1,2025-06-16',
      'D,1,1,2025-02-30',
      '',
      'E,1,1,2025-01-01',
      'e,1,1,2025-01-01',
      'E,2,1,2025-01-01',
    ].join('\n');
    expect(plan(text).rows.map((row) => [row.line, row.problem ?? 'ok'])).toEqual([
      [2, 'Symbol is required'],
      [3, 'Shares must be positive'],
      [4, 'Cost basis must be a number'],
      [5, 'Purchase date cannot be in the future'],
      [6, 'Purchase date must be a valid date'],
      [8, 'ok'],
      [9, 'Duplicate of row 8'],
      [10, 'ok'],
    ]);
  });

  it('refuses the symbols the service has no quote for, and none it was not asked about', () => {
    const read = plan('symbol,shares,cost\nAAPL,1,1\nZZZZ,1,1\nYYYY,1,1\n');
    const known = new Map([
      ['AAPL', true],
      ['ZZZZ', false],
    ]);
    expect(refuseUnquoted(read, known).rows.map((row) => row.problem)).toEqual([
      undefined,
      'No quote for ZZZZ',
      undefined,
    ]);
  });

  it('reads 1,000 rows in well under a second', () => {
    const lines = Array.from({ length: 1000 }, (_, i) => `S${i},${i + 1},${i}.5,2025-01-01,lot ${i}`);
    const started = performance.now();
    const rows = plan(['symbol,shares,cost_basis,purchased_at,notes', ...lines].join('\n')).rows;
    expect(rows.filter((row) => row.holding)).toHaveLength(1000);
    expect(performance.now() - started).toBeLessThan(1000);
  });
});

describe('fileRowMessage', () => {
  it("names the file's line for the service's row number", () => {
    const rows = plan('symbol,shares,cost\n\nA,1,1\nB,1,1\n').rows;
    expect(fileRowMessage('400 Bad Request — Row 2: Unknown symbol', rows)).toBe(
      '400 Bad Request — Row 4: Unknown symbol',
    );
    expect(fileRowMessage('Row 9: x', rows)).toBe('Row 9: x');
  });
});
