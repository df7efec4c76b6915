import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SearchResult } from '../api/market-types';
import { answerWith, failWith, requests, type FakeAnswer } from '../testing/fake-http';
import { resetFakes } from '../testing/reset';
import { SymbolSearchBox } from './SymbolSearchBox';

vi.mock('../native/http', () => import('../testing/fake-http'));

const SEARCH = 'http://localhost:3000/api/search?q=';
const hit = (symbol: string, extra: Partial<SearchResult> = {}): SearchResult => ({
  symbol,
  shortname: `${symbol} Inc.`,
  exchange: 'NMS',
  ...extra,
});
const found = (...results: SearchResult[]): FakeAnswer => ({ status: 200, body: { results } });

let onPick: ReturnType<typeof vi.fn>;

beforeEach(() => {
  resetFakes();
  vi.useFakeTimers();
  onPick = vi.fn();
  render(<SymbolSearchBox onPick={onPick} />);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const field = () => screen.getByRole('textbox') as HTMLInputElement;
const shownSymbols = () =>
  Array.from(document.querySelectorAll('.symbol-search-hit-symbol')).map((el) => el.textContent);

async function type(text: string) {
  await act(async () => {
    fireEvent.input(field(), { target: { value: text } });
  });
}

async function wait(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

/** Holds each answer back until the test releases it, by the text it was asked for. */
function holdAnswers() {
  const waiting = new Map<string, (answer: FakeAnswer) => void>();
  answerWith((request) => new Promise((resolve) => waiting.set(request.url.slice(SEARCH.length), resolve)));
  return async (query: string, answer: FakeAnswer) => {
    await act(async () => {
      waiting.get(query)!(answer);
      await vi.advanceTimersByTimeAsync(0);
    });
  };
}

describe('searching', () => {
  it('sends one search for the whole text 180 ms after the last key', async () => {
    answerWith(found(hit('AAPL')));
    for (const text of ['a', 'aa', 'aap', 'aapl']) {
      await type(text);
      await wait(100);
    }
    expect(requests).toHaveLength(0);
    await wait(79);
    expect(requests).toHaveLength(0);
    await wait(1);
    expect(requests.map((r) => r.url)).toEqual([`${SEARCH}aapl`]);
    expect(shownSymbols()).toEqual(['AAPL']);
  });

  it('sends the text untrimmed', async () => {
    await type(' ibm ');
    await wait(180);
    expect(requests.map((r) => r.url)).toEqual([`${SEARCH}%20ibm%20`]);
  });

  it('sends nothing for spaces only and hides the list at once', async () => {
    answerWith(found(hit('AAPL')));
    await type('aapl');
    await wait(180);
    expect(shownSymbols()).toEqual(['AAPL']);
    await type('   ');
    expect(shownSymbols()).toEqual([]);
    await wait(1000);
    expect(requests).toHaveLength(1);
  });

  it('shows the first 8 of 20 hits in the order of the answer', async () => {
    const hits = Array.from({ length: 20 }, (_, i) => hit(`S${i}`));
    answerWith(found(...hits));
    await type('s');
    await wait(180);
    expect(shownSymbols()).toEqual(['S0', 'S1', 'S2', 'S3', 'S4', 'S5', 'S6', 'S7']);
  });

  it('shows no list for a failed search', async () => {
    failWith('connection refused');
    await type('aapl');
    await wait(180);
    expect(screen.queryByRole('list')).toBeNull();
  });

  it.each([
    [{ shortname: 'Apple', longname: 'Apple Inc.', quoteType: 'EQUITY' }, 'Apple'],
    [{ shortname: undefined, longname: 'Apple Inc.', quoteType: 'EQUITY' }, 'Apple Inc.'],
    [{ shortname: null, longname: null, quoteType: 'EQUITY' }, 'EQUITY'],
    [{ shortname: '', longname: 'Apple Inc.', quoteType: 'EQUITY' }, ''],
    [{ shortname: undefined, longname: undefined, quoteType: undefined }, ''],
  ])('names a hit %j as "%s"', async (names, shown) => {
    answerWith(found({ symbol: 'AAPL', exchange: 'NMS', ...names }));
    await type('aapl');
    await wait(180);
    expect(document.querySelector('.symbol-search-hit-name')!.textContent).toBe(shown);
    expect(document.querySelector('.symbol-search-hit-exchange')!.textContent).toBe('NMS');
  });
});

describe('picking', () => {
  it('picks on the press of a hit and empties the field and the list', async () => {
    answerWith(found(hit('tsla'), hit('TSLL')));
    await type('tsl');
    await wait(180);
    await act(async () => {
      fireEvent.mouseDown(screen.getByText('tsla'));
    });
    expect(onPick).toHaveBeenCalledExactlyOnceWith('tsla');
    expect(field().value).toBe('');
    expect(shownSymbols()).toEqual([]);
    await act(async () => {
      fireEvent.focus(field());
    });
    expect(shownSymbols()).toEqual([]);
  });

  it('does not pick on a click, Enter or the arrow keys', async () => {
    answerWith(found(hit('TSLA')));
    await type('tsla');
    await wait(180);
    const row = screen.getByText('TSLA').closest('button')!;
    fireEvent.click(row);
    for (const key of ['Enter', 'ArrowDown', 'Escape']) fireEvent.keyDown(field(), { key });
    expect(onPick).not.toHaveBeenCalled();
    expect(shownSymbols()).toEqual(['TSLA']);
  });
});

describe('focus', () => {
  it('hides the list 120 ms after a blur and shows the same results again on focus', async () => {
    answerWith(found(hit('AAPL'), hit('AAPB')));
    await type('aap');
    await wait(180);
    fireEvent.blur(field());
    await wait(119);
    expect(shownSymbols()).toEqual(['AAPL', 'AAPB']);
    await wait(1);
    expect(shownSymbols()).toEqual([]);
    fireEvent.focus(field());
    await wait(0);
    expect(shownSymbols()).toEqual(['AAPL', 'AAPB']);
    expect(requests).toHaveLength(1);
  });

  it('stays open when the focus comes back within 120 ms', async () => {
    answerWith(found(hit('AAPL')));
    await type('aapl');
    await wait(180);
    fireEvent.blur(field());
    await wait(60);
    fireEvent.focus(field());
    await wait(200);
    expect(shownSymbols()).toEqual(['AAPL']);
  });
});

describe('late answers', () => {
  it('drops an answer for an older text that arrives after the newer one', async () => {
    const release = holdAnswers();
    await type('ap');
    await wait(180);
    await type('apple');
    await wait(180);
    await release('apple', found(hit('AAPL')));
    await release('ap', found(hit('APP'), hit('APO')));
    expect(shownSymbols()).toEqual(['AAPL']);
  });

  it('drops an answer that arrives after a pick', async () => {
    const release = holdAnswers();
    await type('ms');
    await wait(180);
    await release('ms', found(hit('MSFT')));
    await type('msf');
    await wait(180);
    await act(async () => {
      fireEvent.mouseDown(screen.getByText('MSFT'));
    });
    await release('msf', found(hit('MSFT'), hit('MSFU')));
    expect(shownSymbols()).toEqual([]);
    expect(field().value).toBe('');
  });

  it('drops an answer for a text cleared while it was pending', async () => {
    const release = holdAnswers();
    await type('ko');
    await wait(180);
    await type('');
    await release('ko', found(hit('KO')));
    expect(shownSymbols()).toEqual([]);
  });
});
