// The price chart's studies as the user left them, kept across symbols and restarts. Read
// afresh at every use like the other stores; anything malformed reads as "off".
import { readStoredJson, writeStoredJson } from './stored-json';
import { isPlainObject } from './value-guards';

export const CHART_CHOICES_KEY = 'orvane-app-desktop:chart';

/** At most this many symbols are compared with the page's own. */
export const MAX_COMPARED = 3;

export interface ChartChoices {
  compare: boolean;
  /** Upper-cased, distinct, at most MAX_COMPARED; kept while comparison is off. */
  compared: string[];
  ma50: boolean;
  ma200: boolean;
  volume: boolean;
  colourByChange: boolean;
}

export const NO_STUDIES: ChartChoices = {
  compare: false,
  compared: [],
  ma50: false,
  ma200: false,
  volume: false,
  colourByChange: false,
};

function comparedList(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const symbols: string[] = [];
  for (const entry of value) {
    if (typeof entry !== 'string' || entry.trim() === '') continue;
    const symbol = entry.trim().toUpperCase();
    if (!symbols.includes(symbol)) symbols.push(symbol);
  }
  return symbols.slice(0, MAX_COMPARED);
}

export function loadChartChoices(): ChartChoices {
  const stored = readStoredJson(CHART_CHOICES_KEY, null);
  if (!isPlainObject(stored)) return NO_STUDIES;
  return {
    compare: stored.compare === true,
    compared: comparedList(stored.compared),
    ma50: stored.ma50 === true,
    ma200: stored.ma200 === true,
    volume: stored.volume === true,
    colourByChange: stored.colourByChange === true,
  };
}

/** Stores the choices whole; a refused write throws, and the caller keeps what it showed. */
export function saveChartChoices(choices: ChartChoices): void {
  writeStoredJson(CHART_CHOICES_KEY, { ...choices, compared: comparedList(choices.compared) });
}
