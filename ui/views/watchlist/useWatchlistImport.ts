// An import of symbols into the watchlist: read and checked in the interface, shown for the
// user to confirm, then added one by one through the membership operations.
import { useState } from 'preact/hooks';
import { displayMessage } from '../../api/request';
import { addToWatchlist } from '../../api/watchlist-membership';
import { useLatest } from '../../kit/useLatest';
import { planWatchlistImport, type SymbolImportPlan } from './watchlist-csv';

export interface WatchlistImport {
  plan: SymbolImportPlan | undefined;
  busy: boolean;
  error: string | undefined;
  open: (text: string) => void;
  confirm: () => void;
  cancel: () => void;
}

export function useWatchlistImport(
  listed: readonly string[],
  signedIn: boolean,
  onImported: () => void,
): WatchlistImport {
  const [plan, setPlan] = useState<SymbolImportPlan | undefined>(undefined);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | undefined>(undefined);
  const latest = useLatest();

  const confirm = async () => {
    if (!plan || busy) return;
    const current = latest.next();
    setBusy(true);
    setError(undefined);
    let added = 0;
    try {
      for (const row of plan.rows) {
        if (row.problem !== undefined) continue;
        await addToWatchlist(row.symbol, signedIn);
        added++;
      }
      if (current()) setPlan(undefined);
    } catch (failure) {
      const message = displayMessage(failure) ?? 'Failed to import symbols';
      if (current()) setError(added > 0 ? `${message} (${added} added)` : message);
    } finally {
      if (latest.shown()) setBusy(false);
      // What was added shows at once, also when a later symbol failed.
      if (added > 0 && latest.shown()) onImported();
    }
  };

  return {
    plan,
    busy,
    error,
    open: (text) => {
      latest.next();
      setError(undefined);
      setPlan(planWatchlistImport(text, listed));
    },
    confirm: () => void confirm(),
    cancel: () => {
      latest.next();
      setPlan(undefined);
      setError(undefined);
      setBusy(false);
    },
  };
}
