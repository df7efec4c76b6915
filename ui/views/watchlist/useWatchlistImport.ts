// An import of symbols into the shown watchlist: read and checked in the interface, shown for
// the user to confirm, then added one by one.
import { useState } from 'preact/hooks';
import { addInTurn } from './add-in-turn';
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
  add: (symbol: string) => Promise<void>,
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
    const symbols = plan.rows.filter((row) => row.problem === undefined).map((row) => row.symbol);
    const { added, error } = await addInTurn(symbols, add, 'Failed to import symbols', 'added');
    if (current()) {
      if (error === undefined) setPlan(undefined);
      else setError(error);
    }
    if (latest.shown()) setBusy(false);
    // What was added shows at once, also when a later symbol failed.
    if (added > 0 && latest.shown()) onImported();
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
