// An import of holdings from a file: read and checked in the interface, shown for the user
// to confirm, and only then sent, all in one request.
import { useState } from 'preact/hooks';
import { addHoldings } from '../../api/account';
import { fetchQuoteBatches } from '../../api/market';
import { displayMessage } from '../../api/request';
import { useLatest } from '../../kit/useLatest';
import { fileRowMessage, planHoldingsImport, refuseUnquoted, type ImportPlan } from './holdings-csv';

export interface HoldingsImport {
  plan: ImportPlan | undefined;
  busy: boolean;
  error: string | undefined;
  open: (text: string) => void;
  confirm: () => void;
  cancel: () => void;
}

export function useHoldingsImport(onImported: () => void): HoldingsImport {
  const [plan, setPlan] = useState<ImportPlan | undefined>(undefined);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | undefined>(undefined);
  const latest = useLatest();

  const open = async (text: string) => {
    const current = latest.next();
    const read = planHoldingsImport(text);
    setError(undefined);
    setPlan(read);
    const symbols = [...new Set(read.rows.filter((row) => row.holding).map((row) => row.symbol))];
    if (symbols.length === 0) return;
    // Batches of symbols; the rows of a batch the service could not answer stay accepted.
    const known = new Map<string, boolean>();
    for (const batch of await fetchQuoteBatches(symbols)) {
      if (!batch.quotes) continue;
      const quoted = new Set(batch.quotes.map((quote) => String(quote.symbol).toUpperCase()));
      for (const symbol of batch.symbols) known.set(symbol, quoted.has(symbol));
    }
    if (!current()) return;
    setPlan(refuseUnquoted(read, known));
  };

  const confirm = async () => {
    if (!plan || busy) return;
    const current = latest.next();
    const sent = plan.rows.filter((row) => row.holding);
    setBusy(true);
    setError(undefined);
    try {
      await addHoldings(sent.map((row) => row.holding!));
      if (!current()) return;
      setPlan(undefined);
      onImported();
    } catch (failure) {
      if (current()) setError(fileRowMessage(displayMessage(failure) ?? 'Failed to import holdings', sent));
    } finally {
      if (latest.shown()) setBusy(false);
    }
  };

  const cancel = () => {
    latest.next();
    setPlan(undefined);
    setError(undefined);
    setBusy(false);
  };

  return { plan, busy, error, open: (text) => void open(text), confirm: () => void confirm(), cancel };
}
