import { cleanup, render } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { sparkGeometry, Sparkline } from './Sparkline';

afterEach(cleanup);

const points = (...closes: number[]) => closes.map((c, i) => ({ t: 1000 + i * 60, c }));

describe('sparkGeometry', () => {
  it.each<[string, ReturnType<typeof points>, number | undefined, string | undefined, number | undefined]>([
    ['time runs across, the highest close at the top', points(0, 10, 5), undefined, 'M0,23 L40,1 L80,12', undefined],
    ['the previous close widens the scale', points(10, 20), 0, 'M0,12 L80,1', 23],
    ['a flat day sits in the middle', points(5, 5, 5), 5, 'M0,12 L40,12 L80,12', 12],
    ['one point draws nothing', points(5), 5, undefined, undefined],
  ])('%s', (_, day, previousClose, line, baseline) => {
    const geometry = sparkGeometry(day, previousClose, 80, 24);
    expect(geometry?.line).toBe(line);
    expect(geometry?.baseline).toBe(baseline);
  });

  it('places points by their time, not their index', () => {
    const uneven = [
      { t: 0, c: 1 },
      { t: 10, c: 2 },
      { t: 40, c: 3 },
    ];
    expect(sparkGeometry(uneven, undefined, 80, 24)?.line).toBe('M0,23 L20,12 L80,1');
  });
});

describe('Sparkline', () => {
  it.each([
    [1.5, 'var(--gain)'],
    [-0.1, 'var(--loss)'],
    [0, 'var(--flat)'],
    [null, 'var(--flat)'],
  ])('colours a change of %s with %s', (delta, colour) => {
    const { container } = render(<Sparkline points={points(1, 2)} delta={delta} />);
    expect(container.querySelector<SVGPathElement>('path')!.style.stroke).toBe(colour);
  });
});
