import { describe, expect, it } from 'vitest';
import { detectSeparator, parseCsv, writeCsv } from './csv';

const fields = (text: string, separator?: ',' | ';') => parseCsv(text, separator).map((row) => row.fields);

describe('parseCsv', () => {
  it.each([
    [
      'plain',
      'a,b\r\n1,2\r\n',
      [
        ['a', 'b'],
        ['1', '2'],
      ],
    ],
    [
      'LF line ends and no final line end',
      'a,b\n1,2',
      [
        ['a', 'b'],
        ['1', '2'],
      ],
    ],
    ['a byte order mark', '\ufeffsymbol\nAAPL\n', [['symbol'], ['AAPL']]],
    ['empty and blank lines', 'a\n\n  \r\nb\n\n', [['a'], ['b']]],
    ['quoted separators', '"x,y",z\n', [['x,y', 'z']]],
    ['doubled quotes', '"say ""hi""",2\n', [['say "hi"', '2']]],
    ['a quoted line break', '"line 1\nline 2",x\n', [['line 1\nline 2', 'x']]],
    ['empty fields', 'a,,\n', [['a', '', '']]],
    ['a quoted empty line', '""\n', [['']]],
    ['a quote inside an unquoted field', 'a"b,c\n', [['a"b', 'c']]],
    ['an unterminated quote', '"open,x\ny', [['open,x\ny']]],
  ])('reads %s', (_name, text, expected) => {
    expect(fields(text)).toEqual(expected);
  });

  it('reads ";" files, where commas are part of the values', () => {
    expect(fields('Ticker;Qty\nSAP.DE;12,5\n')).toEqual([
      ['Ticker', 'Qty'],
      ['SAP.DE', '12,5'],
    ]);
  });

  it('numbers each row by the line it starts on', () => {
    expect(parseCsv('h\n\n"a\nb"\nc\n').map((row) => row.line)).toEqual([1, 3, 5]);
  });

  it('reads 10,000 rows quickly', () => {
    const text = 'symbol,shares\n' + Array.from({ length: 10_000 }, (_, i) => `S${i},"${i},5"`).join('\n');
    const started = performance.now();
    const rows = parseCsv(text);
    expect(rows).toHaveLength(10_001);
    expect(rows[10_000].fields).toEqual(['S9999', '9999,5']);
    expect(performance.now() - started).toBeLessThan(1000);
  });
});

describe('detectSeparator', () => {
  it.each([
    ['symbol,shares\n', ','],
    ['Symbol;Quantity;Price\n', ';'],
    ['"a;b",c\n', ','],
    ['\ufeffa;b\nc,d,e,f\n', ';'],
    ['one\n', ','],
  ])('finds the separator of %j', (text, separator) => {
    expect(detectSeparator(text)).toBe(separator);
  });
});

describe('writeCsv', () => {
  it('quotes only what needs it and reads back unchanged', () => {
    const rows = [
      ['symbol', 'notes'],
      ['AAPL', 'lot "A", taxable'],
      ['MSFT', 'two\nlines'],
      ['NVDA', ''],
    ];
    const text = writeCsv(rows);
    expect(text).toBe('symbol,notes\r\nAAPL,"lot ""A"", taxable"\r\nMSFT,"two\nlines"\r\nNVDA,\r\n');
    expect(fields(text)).toEqual(rows);
  });
});
