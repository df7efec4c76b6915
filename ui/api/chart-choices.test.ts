import { beforeEach, describe, expect, it } from 'vitest';
import { CHART_CHOICES_KEY, loadChartChoices, NO_STUDIES, saveChartChoices } from './chart-choices';

beforeEach(() => localStorage.clear());

describe('the chart choices', () => {
  it('are all off until something is stored', () => {
    expect(loadChartChoices()).toEqual(NO_STUDIES);
  });

  it('read back what was saved', () => {
    const choices = { ...NO_STUDIES, compare: true, compared: ['^GSPC', 'MSFT'], ma50: true, volume: true };
    saveChartChoices(choices);
    expect(loadChartChoices()).toEqual(choices);
  });

  it.each([
    ['not JSON', '{', NO_STUDIES],
    ['a list', '[true]', NO_STUDIES],
    ['truthy non-booleans', '{"ma50":1,"volume":"yes"}', NO_STUDIES],
    [
      'symbols cleaned: upper-cased, trimmed, distinct, at most three',
      '{"compare":true,"compared":[" msft ","MSFT",7,"","^gspc","^dji","aapl"]}',
      { ...NO_STUDIES, compare: true, compared: ['MSFT', '^GSPC', '^DJI'] },
    ],
  ])('stored %s', (_name, text, expected) => {
    localStorage.setItem(CHART_CHOICES_KEY, text);
    expect(loadChartChoices()).toEqual(expected);
  });
});
