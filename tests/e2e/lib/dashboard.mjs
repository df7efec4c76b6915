// What the markets dashboard shows of its 39 quotes, read as a person reads it: every tile,
// group cell and sector cell is a button carrying its label; a quote is shown when no
// button with that label reads "—".

/** The labels of the dashboard's 39 symbols, group by group. */
export const QUOTE_LABELS = [
  'S&P 500', 'Nasdaq', 'Dow Jones', 'Russell 2K', 'VIX', 'FTSE 100', 'Nikkei', 'Hang Seng',
  'WTI Crude', 'Brent', 'Nat Gas', 'Gold', 'Silver', 'Copper',
  'DXY', 'EUR/USD', 'USD/JPY', 'GBP/USD', 'USD/CAD', 'AUD/USD',
  '13W', '5Y', '10Y', '30Y',
  'Bitcoin', 'Ethereum', 'Solana', 'Doge',
  'Tech', 'Financials', 'Health', 'Energy', 'Industrial', 'Cons. Disc.', 'Cons. Stap.', 'Utilities',
  'Materials', 'Real Estate', 'Comm.',
];

/**
 * Page function body: arguments[0] is the label list; returns how many labels have
 * buttons, how many of those show a value everywhere and how many show "—" everywhere.
 */
export const quoteStateScript = `
  const labels = arguments[0];
  const buttons = [...document.querySelectorAll('main button')];
  const counts = { present: 0, shown: 0, empty: 0 };
  for (const label of labels) {
    const mine = buttons.filter((b) => [...b.querySelectorAll('*')].some((e) => e.textContent.trim() === label));
    if (mine.length === 0) continue;
    counts.present++;
    if (mine.every((b) => !b.textContent.includes('—'))) counts.shown++;
    if (mine.every((b) => b.textContent.includes('—'))) counts.empty++;
  }
  return counts;
`;

/** The quote counts now, as quoteStateScript gives them. */
export const quoteState = (app) => app.execute(quoteStateScript, [QUOTE_LABELS]);

/** Waits until all 39 quotes are shown. */
export const allQuotesShown = (app, timeoutMs = 10000) =>
  app.until(`const c = (() => { ${quoteStateScript} })(); return c.shown === arguments[0].length && c;`, {
    args: [QUOTE_LABELS],
    timeoutMs,
  });

/** Waits until every quote reads "—" (the answer that fills them failed). */
export const allQuotesEmpty = (app, timeoutMs = 10000) =>
  app.until(`const c = (() => { ${quoteStateScript} })(); return c.empty === arguments[0].length && c;`, {
    args: [QUOTE_LABELS],
    timeoutMs,
  });
