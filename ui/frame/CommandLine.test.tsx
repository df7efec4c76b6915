import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SearchResult } from '../api/market-types';
import { answerWith, requests, type FakeAnswer } from '../testing/fake-http';
import { resetFakes } from '../testing/reset';
import { CommandLine } from './CommandLine';

vi.mock('../native/http', () => import('../testing/fake-http'));

const SEARCH = 'http://localhost:3000/api/search?q=';
const found = (...symbols: string[]): FakeAnswer => ({
  status: 200,
  body: { results: symbols.map((symbol): SearchResult => ({ symbol, shortname: `${symbol} Inc.`, exchange: 'NMS' })) },
});

let onPickSymbol: ReturnType<typeof vi.fn>;
let onRoute: ReturnType<typeof vi.fn>;
let onClose: ReturnType<typeof vi.fn>;

beforeEach(() => {
  resetFakes();
  vi.useFakeTimers();
  onPickSymbol = vi.fn();
  onRoute = vi.fn();
  onClose = vi.fn();
  render(<CommandLine onPickSymbol={onPickSymbol} onRoute={onRoute} onClose={onClose} />);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const field = () => screen.getByRole('combobox') as HTMLInputElement;
const optionTexts = () => screen.queryAllByRole('option').map((o) => o.querySelector('span')!.textContent);
const highlighted = () =>
  screen
    .queryAllByRole('option')
    .filter((o) => o.getAttribute('aria-selected') === 'true')
    .map((o) => o.querySelector('span')!.textContent);

async function type(text: string) {
  await act(async () => {
    fireEvent.input(field(), { target: { value: text } });
  });
}
async function key(name: string) {
  await act(async () => {
    fireEvent.keyDown(field(), { key: name });
  });
}
async function wait(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

describe('the command line', () => {
  it('is a dialog holding a combobox with its listbox, and takes the focus', () => {
    expect(screen.getByRole('dialog', { name: 'Command line' })).toBeTruthy();
    expect(document.activeElement).toBe(field());
    expect(field().getAttribute('aria-controls')).toBe(screen.getByRole('listbox').id);
  });

  it('lists the hits found after the 180 ms pause, at most 8, then the screens the text begins', async () => {
    answerWith(found('PORT', 'PORA', 'PORB', 'PORC', 'PORD', 'PORE', 'PORF', 'PORG', 'PORH', 'PORI'));
    await type('por');
    await wait(179);
    expect(requests).toHaveLength(0);
    expect(optionTexts()).toEqual(['Portfolio']);
    await wait(1);
    expect(requests.map((r) => r.url)).toEqual([`${SEARCH}por`]);
    expect(optionTexts()).toEqual(['PORT', 'PORA', 'PORB', 'PORC', 'PORD', 'PORE', 'PORF', 'PORG', 'Portfolio']);
  });

  it('moves the highlight with the arrows, round at both ends, and Enter opens the highlighted entry', async () => {
    answerWith(found('ALB', 'ALGN'));
    await type('al');
    await wait(180);
    expect(optionTexts()).toEqual(['ALB', 'ALGN', 'Alerts']);
    expect(highlighted()).toEqual([]);
    await key('ArrowUp');
    expect(highlighted()).toEqual(['Alerts']);
    await key('ArrowDown');
    expect(highlighted()).toEqual(['ALB']);
    await key('ArrowDown');
    await key('ArrowDown');
    await key('ArrowDown');
    expect(highlighted()).toEqual(['ALB']);
    expect(field().getAttribute('aria-activedescendant')).toBe(screen.getAllByRole('option')[0].id);
    await key('ArrowDown');
    await key('Enter');
    expect(onPickSymbol).toHaveBeenCalledWith('ALGN');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('opens a highlighted screen on Enter', async () => {
    await type('se');
    await key('ArrowDown');
    await key('Enter');
    expect(onRoute).toHaveBeenCalledWith('settings');
    expect(onPickSymbol).not.toHaveBeenCalled();
  });

  it.each([
    // typed, then Enter at once: symbol opened, or screen opened
    ['AAPL', 'AAPL', undefined],
    ['nvda', 'NVDA', undefined],
    ['port', undefined, 'portfolio'],
    ['apple inc', undefined, undefined],
  ])('with nothing highlighted, Enter on %j opens it without waiting for the search', async (text, symbol, route) => {
    await type(text);
    await key('Enter');
    expect(onPickSymbol.mock.calls).toEqual(symbol ? [[symbol]] : []);
    expect(onRoute.mock.calls).toEqual(route ? [[route]] : []);
    expect(requests).toHaveLength(0);
  });

  it('drops an answer for a text that is no longer current', async () => {
    const waiting = new Map<string, (answer: FakeAnswer) => void>();
    answerWith((request) => new Promise((resolve) => waiting.set(request.url.slice(SEARCH.length), resolve)));
    await type('ms');
    await wait(180);
    await type('msf');
    await wait(180);
    await act(async () => {
      waiting.get('msf')!(found('MSFT'));
      await vi.advanceTimersByTimeAsync(0);
    });
    await act(async () => {
      waiting.get('ms')!(found('MS', 'MSCI'));
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(optionTexts()).toEqual(['MSFT']);
  });

  it('keeps the highlighted entry when a later answer adds hits above it', async () => {
    answerWith(found('ALB'));
    await type('al');
    await key('ArrowDown');
    expect(highlighted()).toEqual(['Alerts']);
    await wait(180);
    expect(optionTexts()).toEqual(['ALB', 'Alerts']);
    expect(highlighted()).toEqual(['Alerts']);
  });

  it('opens an entry pressed with the pointer', async () => {
    await type('wat');
    await act(async () => {
      fireEvent.click(screen.getByRole('option'));
    });
    expect(onRoute).toHaveBeenCalledWith('watchlist');
  });

  it('closes on Escape and on a press beside it', async () => {
    await act(async () => {
      fireEvent.keyDown(field(), { key: 'Escape' });
    });
    expect(onClose).toHaveBeenCalledTimes(1);
    await act(async () => {
      fireEvent.mouseDown(document.querySelector('.overlay')!);
    });
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
