// The signed-in user's holdings and their prices: loaded on opening, on a change of user
// and on demand (after a removal or an add). A failed load keeps what was shown.
import { useLayoutEffect, useState } from 'preact/hooks';
import { fetchHoldings, removeHolding } from '../../api/account';
import type { Holding, User } from '../../api/account-types';
import { displayMessage } from '../../api/request';
import { fetchQuotes } from '../../api/market';
import { useLatest } from '../../kit/useLatest';
import { useLoad } from '../../kit/useLoad';
import { distinctSymbols, pricesFromQuotes } from './portfolio-rows';

export interface PortfolioData {
  holdings: readonly Holding[];
  prices: ReadonlyMap<string, number>;
}

export interface Portfolio extends PortfolioData {
  /** A load is under way, the first one or a later one (useLoad's busy, not its loading). */
  busy: boolean;
  /** Shown in place of the table; stays until the next successful holdings load. */
  error: string | undefined;
  reload: () => void;
  remove: (id: Holding['id']) => void;
}

const NOTHING: PortfolioData = { holdings: [], prices: new Map() };

async function loadPortfolio(): Promise<PortfolioData> {
  const holdings = await fetchHoldings();
  const symbols = distinctSymbols(holdings);
  const prices = symbols.length > 0 ? pricesFromQuotes(await fetchQuotes(symbols)) : new Map<string, number>();
  return { holdings, prices };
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
