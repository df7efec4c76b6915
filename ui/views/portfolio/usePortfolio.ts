// The signed-in user's holdings, their prices and the exchange rates into the base
// currency: loaded on opening, on a change of user and on demand (after a removal, an add,
// an edit or an import). A failed load keeps what was shown.
import { useLayoutEffect, useState } from 'preact/hooks';
import { fetchHoldings, removeHolding } from '../../api/account';
import type { Holding, User } from '../../api/account-types';
import { displayMessage } from '../../api/request';
import { fetchQuoteBatches, fetchQuotes } from '../../api/market';
import { loadSettings } from '../../api/settings';
import { useLatest } from '../../kit/useLatest';
import { useLoad } from '../../kit/useLoad';
import { distinctSymbols, type Prices } from './portfolio-rows';
import { pricesFromQuotes, rateSymbols } from './quote-prices';

export interface PortfolioData {
  holdings: readonly Holding[];
  prices: Prices;
}

export interface Portfolio extends PortfolioData {
  /** A load is under way, the first one or a later one (useLoad's busy, not its loading). */
  busy: boolean;
  /** Shown in place of the table; stays until the next successful holdings load. */
  error: string | undefined;
  reload: () => void;
  remove: (id: Holding['id']) => void;
}

const NOTHING: PortfolioData = { holdings: [], prices: { quotes: new Map(), rates: new Map(), base: 'USD' } };

async function loadPortfolio(): Promise<PortfolioData> {
  const base = loadSettings().baseCurrency;
  const holdings = await fetchHoldings();
  const symbols = distinctSymbols(holdings);
  // Long lists go in several batches, as the service takes only so many symbols at once.
  const batches = await fetchQuoteBatches(symbols);
  const quotes = pricesFromQuotes(batches.flatMap((batch) => batch.quotes ?? []));
  // One more batch for every rate the priced holdings need; none when all are in the base.
  const currencies = new Set([...quotes.values()].filter((q) => q.price !== undefined).map((q) => q.currency));
  const pairs = rateSymbols(currencies, base);
  const rates = pricesFromQuotes(pairs.length > 0 ? await fetchQuotes(pairs) : []);
  return { holdings, prices: { quotes, rates, base } };
}

export function usePortfolio(user: User | null): Portfolio {
  const [error, setError] = useState<string | undefined>(undefined);
  const latest = useLatest();

  const loaded = useLoad(
    // Signed out there is nothing to load, and nothing of the last user is kept.
    async () => (user ? loadPortfolio() : NOTHING),
    [user],
    { keepOnChange: true, keepOnFailure: true },
  );

  // Layout effects, so that the message changes with the answer, before the next paint.
  useLayoutEffect(() => {
    if (loaded.data && loaded.data !== NOTHING) setError(undefined);
  }, [loaded.data]);

  useLayoutEffect(() => {
    if (loaded.error !== undefined) setError(displayMessage(loaded.error) ?? 'Failed to load portfolio');
  }, [loaded.error]);

  const remove = async (id: Holding['id']) => {
    try {
      await removeHolding(id);
    } catch (failure) {
      if (latest.shown()) setError(displayMessage(failure) ?? 'Failed to remove');
      return;
    }
    loaded.reload();
  };

  const data = user ? (loaded.data ?? NOTHING) : NOTHING;
  return { ...data, busy: user !== null && loaded.busy, error, reload: loaded.reload, remove: (id) => void remove(id) };
}
