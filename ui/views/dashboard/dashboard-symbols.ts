// The fixed symbols of the markets dashboard, group by group. Symbols travel to the service
// exactly as written; the labels are what the tiles and cells show.

export interface GroupSymbol {
  symbol: string;
  label: string;
}

export const INDICES: readonly GroupSymbol[] = [
  { symbol: '^GSPC', label: 'S&P 500' },
  { symbol: '^IXIC', label: 'Nasdaq' },
  { symbol: '^DJI', label: 'Dow Jones' },
  { symbol: '^RUT', label: 'Russell 2K' },
  { symbol: '^VIX', label: 'VIX' },
  { symbol: '^FTSE', label: 'FTSE 100' },
  { symbol: '^N225', label: 'Nikkei' },
  { symbol: '^HSI', label: 'Hang Seng' },
];

export const COMMODITIES: readonly GroupSymbol[] = [
  { symbol: 'CL=F', label: 'WTI Crude' },
  { symbol: 'BZ=F', label: 'Brent' },
  { symbol: 'NG=F', label: 'Nat Gas' },
  { symbol: 'GC=F', label: 'Gold' },
  { symbol: 'SI=F', label: 'Silver' },
  { symbol: 'HG=F', label: 'Copper' },
];

export const CURRENCIES: readonly GroupSymbol[] = [
  { symbol: 'DX-Y.NYB', label: 'DXY' },
  { symbol: 'EURUSD=X', label: 'EUR/USD' },
  { symbol: 'USDJPY=X', label: 'USD/JPY' },
  { symbol: 'GBPUSD=X', label: 'GBP/USD' },
  { symbol: 'USDCAD=X', label: 'USD/CAD' },
  { symbol: 'AUDUSD=X', label: 'AUD/USD' },
];

/** Yield indices: their price is a yield in percent. */
export const TREASURIES: readonly GroupSymbol[] = [
  { symbol: '^IRX', label: '13W' },
  { symbol: '^FVX', label: '5Y' },
  { symbol: '^TNX', label: '10Y' },
  { symbol: '^TYX', label: '30Y' },
];

export const CRYPTO: readonly GroupSymbol[] = [
  { symbol: 'BTC-USD', label: 'Bitcoin' },
  { symbol: 'ETH-USD', label: 'Ethereum' },
  { symbol: 'SOL-USD', label: 'Solana' },
  { symbol: 'DOGE-USD', label: 'Doge' },
];

export const SECTORS: readonly GroupSymbol[] = [
  { symbol: 'XLK', label: 'Tech' },
  { symbol: 'XLF', label: 'Financials' },
  { symbol: 'XLV', label: 'Health' },
  { symbol: 'XLE', label: 'Energy' },
  { symbol: 'XLI', label: 'Industrial' },
  { symbol: 'XLY', label: 'Cons. Disc.' },
  { symbol: 'XLP', label: 'Cons. Stap.' },
  { symbol: 'XLU', label: 'Utilities' },
  { symbol: 'XLB', label: 'Materials' },
  { symbol: 'XLRE', label: 'Real Estate' },
  { symbol: 'XLC', label: 'Comm.' },
];

/** All symbols of the page in the order of its one batch request. */
export const DASHBOARD_SYMBOLS: readonly string[] = [
  INDICES,
  COMMODITIES,
  CURRENCIES,
  TREASURIES,
  CRYPTO,
  SECTORS,
].flatMap((group) => group.map((entry) => entry.symbol));
