import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ChangePair } from './ChangePair';
import { DeltaText } from './DeltaText';
import { formatCurrency } from './format';
import { HeadlineRow } from './HeadlineRow';
import { HeatGrid, heatGridColumns, heatInk } from './HeatGrid';
import { RangeBar } from './RangeBar';
import { StatList } from './StatList';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const colourOf = (element: Element) => (element as HTMLElement).style.color;

describe('ChangePair', () => {
  it.each([
    [{ value: 1.25, pct: 0.85 }, '+1.25(+0.85%)', 'var(--gain)'],
    [{ value: 0, pct: 0 }, '+0.00(+0.00%)', 'var(--flat)'],
    [{ pct: -1.2 }, '(-1.20%)', 'var(--loss)'],
    [{ value: null, pct: 2 }, '(+2.00%)', 'var(--gain)'],
    [{ value: NaN, pct: 2 }, '(+2.00%)', 'var(--flat)'],
    [{ value: -3, pct: 1 }, '-3.00(+1.00%)', 'var(--loss)'],
    [{}, '—', 'var(--flat)'],
  ])('shows %j as %s in %s', (props, text, colour) => {
    const { container } = render(<ChangePair {...props} />);
    const pair = container.querySelector('.change-pair')!;
    expect(pair.textContent).toBe(text);
    expect(colourOf(pair)).toBe(colour);
  });

  it('dims only the percent part', () => {
    render(<ChangePair value={1} pct={1} />);
    expect(screen.getByText('(+1.00%)').className).toBe('change-pair-pct');
    expect(screen.getByText('+1.00').className).toBe('');
  });
});

describe('DeltaText', () => {
  it('keeps the surrounding colour without a delta and goes flat for null', () => {
    render(
      <>
        <DeltaText>a</DeltaText>
        <DeltaText delta={null}>b</DeltaText>
        <DeltaText delta={-1}>c</DeltaText>
      </>,
    );
    expect(['a', 'b', 'c'].map((t) => colourOf(screen.getByText(t)))).toEqual(['', 'var(--flat)', 'var(--loss)']);
  });
});

describe('HeatGrid', () => {
  it.each([
    [2, [2, 2, 2]],
    [3, [2, 3, 3]],
    [4, [2, 3, 4]],
    [5, [2, 3, 5]],
    [6, [2, 3, 6]],
    [1, [2, 4, 4]],
    [7, [2, 4, 4]],
    [4.5, [2, 4, 4]],
  ])('lays %i columns out as %j below 640, from 640 and from 768 px', (cols, expected) => {
    expect(heatGridColumns(cols)).toEqual(expected);
  });

  it('hands the column counts to its style sheet', () => {
    const { container } = render(<HeatGrid cells={[]} cols={6} />);
    const grid = container.querySelector<HTMLElement>('.heat-grid')!;
    expect(['--heat-cols', '--heat-cols-640', '--heat-cols-768'].map((p) => grid.style.getPropertyValue(p))).toEqual([
      '2',
      '3',
      '6',
    ]);
  });

  it('tints by the size of the change up to the scale, and shows a dash on plain surface when absent', () => {
    const cells = [
      { label: 'Up', value: 1 },
      { label: 'Down', value: -5 },
      { label: 'Flat', value: 0 },
      { label: 'None', sub: 'no data' },
      { label: 'Half', value: 0.3 },
    ];
    const { container } = render(<HeatGrid cells={cells} />);
    const backgrounds = [...container.querySelectorAll<HTMLElement>('.heat-cell')].map((c) => c.style.background);
    expect(backgrounds).toEqual([
      'color-mix(in srgb, var(--gain) 17.5%, var(--surface))',
      'color-mix(in srgb, var(--loss) 35%, var(--surface))',
      'var(--surface)',
      'var(--surface)',
      'color-mix(in srgb, var(--gain) 5.25%, var(--surface))',
    ]);
    const dash = screen.getByText('—');
    expect(colourOf(dash)).toBe('var(--flat)');
    expect(screen.getByText('+1.00%')).toBeTruthy();
    // The deepest tint lifts the text toward --fg, so that it keeps 4.5:1 on the tint.
    expect(colourOf(screen.getByText('-5.00%'))).toBe('color-mix(in srgb, var(--loss), var(--fg) 45%)');
    expect(colourOf(screen.getByText('no data'))).toBe('var(--fg-3)');
  });

  it.each([
    // value, text colour, sub-line colour (scale 2)
    [0, 'var(--flat)', 'var(--fg-3)'],
    [null, 'var(--flat)', 'var(--fg-3)'],
    [1, 'color-mix(in srgb, var(--gain), var(--fg) 22.5%)', 'color-mix(in srgb, var(--fg-3), var(--fg) 35%)'],
    [-2, 'color-mix(in srgb, var(--loss), var(--fg) 45%)', 'color-mix(in srgb, var(--fg-3), var(--fg) 70%)'],
    [9, 'color-mix(in srgb, var(--gain), var(--fg) 45%)', 'color-mix(in srgb, var(--fg-3), var(--fg) 70%)'],
  ])('lifts the text of a cell of change %s as deep as its tint', (value, text, sub) => {
    expect(heatInk(value, 2)).toEqual({ value: text, sub });
  });

  it('uses its scale for the tint', () => {
    const { container } = render(<HeatGrid cells={[{ label: 'A', value: 1 }]} scale={4} />);
    expect(container.querySelector<HTMLElement>('.heat-cell')!.style.background).toBe(
      'color-mix(in srgb, var(--gain) 8.75%, var(--surface))',
    );
  });

  it('makes only cells with a symbol pickable, and only with onPick', () => {
    const onPick = vi.fn();
    const cells = [
      { label: 'S&P 500', symbol: '^GSPC', value: 1 },
      { label: 'Plain', value: 1 },
    ];
    const { rerender } = render(<HeatGrid cells={cells} onPick={onPick} />);
    const buttons = screen.getAllByRole('button');
    expect(buttons).toHaveLength(1);
    fireEvent.click(buttons[0]);
    fireEvent.click(screen.getByText('Plain'));
    expect(onPick.mock.calls).toEqual([['^GSPC']]);
    rerender(<HeatGrid cells={cells} />);
    expect(screen.queryAllByRole('button')).toHaveLength(0);
  });
});

describe('RangeBar', () => {
  const marker = (container: Element) => container.querySelector<HTMLElement>('.range-bar-marker');

  it.each([
    [{ low: 10, high: 50, current: 25 }, '37.5%', '37.5%'],
    [{ low: 10, high: 50, current: 5 }, '0%', '0.0%'],
    [{ low: 10, high: 50, current: 80 }, '100%', '100.0%'],
    [{ low: 0, high: 3, current: 1 }, '33.33333333333333%', '33.3%'],
  ])('places the marker for %j at %s with tooltip %s', (props, left, tooltip) => {
    const { container } = render(<RangeBar {...props} format={formatCurrency} />);
    expect(marker(container)!.style.left).toBe(left);
    expect(marker(container)!.title).toBe(tooltip);
  });

  it.each([
    [{ low: 10, high: 10, current: 10 }, ['Day low $10.00', 'High $10.00']],
    [{ low: 20, high: 10, current: 15 }, ['Day low $20.00', 'High $10.00']],
    [{ low: 10, high: 20 }, ['Day low $10.00', 'High $20.00']],
    [{ low: null, high: 20, current: 15 }, ['Day low —', 'High $20.00']],
    [{ low: 10, high: Infinity, current: 15 }, ['Day low $10.00', 'High —']],
  ])('shows no marker for %j but still both ends', (props, ends) => {
    const { container } = render(<RangeBar {...props} format={formatCurrency} labelLow="Day low" />);
    expect(marker(container)).toBeNull();
    expect([...container.querySelectorAll('.range-bar-end')].map((e) => e.textContent)).toEqual(ends);
  });
});

describe('StatList', () => {
  it.each([
    [1, null],
    [2, 'repeat(2, minmax(0, 1fr))'],
    [3, 'repeat(3, minmax(0, 1fr))'],
    [5, 'repeat(4, minmax(0, 1fr))'],
    [0, 'repeat(4, minmax(0, 1fr))'],
  ])('lays out cols %i as %s', (cols, template) => {
    const { container } = render(<StatList cols={cols} items={[{ label: 'P/E', value: '12.3' }]} />);
    const grid = container.querySelector<HTMLElement>('.stat-grid');
    expect(grid?.style.gridTemplateColumns ?? null).toBe(template);
    expect(screen.getByText('P/E')).toBeTruthy();
  });
});

describe('HeadlineRow', () => {
  const item = { uuid: 'u-1', title: 'Stocks rally', providerPublishTime: 1_700_000_000 - 5400 };

  it('shows age, tag, title and a dash for the missing publisher, and opens by uuid', () => {
    vi.useFakeTimers({ now: 1_700_000_000_000 });
    const onOpen = vi.fn();
    render(
      <ul>
        <HeadlineRow n={item} tag="NVDA" onOpen={onOpen} />
      </ul>,
    );
    const button = screen.getByRole('button');
    expect(button.textContent).toBe('2h agoNVDAStocks rally—');
    fireEvent.click(button);
    expect(onOpen).toHaveBeenCalledWith('u-1');
  });

  it('shows the publisher and no tag when none is given', () => {
    render(<HeadlineRow n={{ ...item, publisher: 'Reuters' }} onOpen={() => {}} />);
    expect(screen.getByText('Reuters')).toBeTruthy();
    expect(document.querySelector('.headline-row-tag')).toBeNull();
  });

  it.each([[undefined], [null], ['']])('shows a dash for the title %j', (title) => {
    render(<HeadlineRow n={{ ...item, title, publisher: 'Reuters' }} onOpen={() => {}} />);
    expect(document.querySelector('.headline-row-title')!.textContent).toBe('—');
  });
});
