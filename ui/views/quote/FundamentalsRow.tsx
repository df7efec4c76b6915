// Four lists of fundamentals: trading, valuation, profitability, dividends and ownership.
// Amounts are in US dollars whatever the quote's currency.
import type { Quote } from '../../api/market-types';
import { DeltaText } from '../../kit/DeltaText';
import { formatCompact, formatCurrency, formatNumber } from '../../kit/format';
import { Panel, PanelHeader } from '../../kit/Panel';
import { StatList, type StatItem } from '../../kit/StatList';
import { fractionPercent, plainPercent, type QuoteFigures } from './quote-figures';
import './FundamentalsRow.css';

export interface FundamentalsRowProps {
  quote: Quote | undefined;
  figures: QuoteFigures;
}

const usd = (value: number | null | undefined) => formatCurrency(value, 'USD');

function item(label: string, text: string, delta?: number): StatItem {
  return { label, value: <DeltaText delta={delta}>{text}</DeltaText> };
}

/** A fraction as a percent with one decimal, coloured by its sign when present. */
function colouredPercent(label: string, fraction: number | undefined): StatItem {
  return item(label, fractionPercent(fraction, 1), fraction);
}

function FundamentalsPanel({ title, items }: { title: string; items: StatItem[] }) {
  return (
    <Panel>
      <PanelHeader label={title} />
      <div class="fundamentals-panel-body panel-body">
        <StatList items={items} />
      </div>
    </Panel>
  );
}

export function FundamentalsRow({ quote: q, figures: f }: FundamentalsRowProps) {
  const trading = [
    item('Open', usd(q?.regularMarketOpen)),
    item('Prev close', usd(q?.regularMarketPreviousClose)),
    item('Day low', usd(q?.regularMarketDayLow)),
    item('Day high', usd(q?.regularMarketDayHigh)),
    item('52w low', usd(q?.fiftyTwoWeekLow)),
    item('52w high', usd(q?.fiftyTwoWeekHigh)),
    item('50d MA', usd(f.fiftyDayAverage)),
    item('200d MA', usd(f.twoHundredDayAverage)),
    item('Volume', formatCompact(f.volume)),
    item('Avg vol (3m)', formatCompact(f.avgVolume3m)),
    item('Avg vol (10d)', formatCompact(f.avgVolume10d)),
    item('Beta', formatNumber(f.beta, 2)),
  ];
  const valuation = [
    item('Market cap', formatCompact(f.marketCap)),
    item('Enterprise val', formatCompact(f.enterpriseValue)),
    item('P/E (TTM)', formatNumber(f.trailingPE)),
    item('P/E (FWD)', formatNumber(f.forwardPE)),
    item('PEG', formatNumber(f.peg)),
    item('P/B', formatNumber(f.priceToBook)),
    item('P/S', formatNumber(f.priceToSales)),
    item('EV/Revenue', formatNumber(f.evToRevenue)),
    item('EV/EBITDA', formatNumber(f.evToEbitda)),
    item('EPS (TTM)', formatNumber(f.epsTrailing)),
    item('EPS (FWD)', formatNumber(f.epsForward)),
    item('Shares out', formatCompact(f.sharesOutstanding)),
  ];
  const profitability = [
    item('Revenue (TTM)', formatCompact(f.revenue)),
    item('EBITDA', formatCompact(f.ebitda)),
    colouredPercent('Gross margin', f.grossMargin),
    colouredPercent('Op. margin', f.operatingMargin),
    colouredPercent('Profit margin', f.profitMargin),
    colouredPercent('ROA', f.returnOnAssets),
    colouredPercent('ROE', f.returnOnEquity),
    colouredPercent('Rev growth', f.revenueGrowth),
    colouredPercent('Earn growth', f.earningsGrowth),
  ];
  const dividends = [
    item('Div yield', fractionPercent(f.dividendYield, 2)),
    item('Div rate', usd(f.dividendRate)),
    item('Payout ratio', fractionPercent(f.payoutRatio, 1)),
    item('5yr avg yield', plainPercent(f.fiveYearAvgYield)),
    item('Ex-div date', f.exDividendDate),
    item('Float', formatCompact(f.floatShares)),
    item('Insiders', fractionPercent(f.insiders, 1)),
    item('Institutions', fractionPercent(f.institutions, 1)),
    item('Short % float', fractionPercent(f.shortPercentOfFloat, 2)),
    item('Short ratio', formatNumber(f.shortRatio)),
  ];
  return (
    <div class="fundamentals-row panel-pair">
      <FundamentalsPanel title="Trading" items={trading} />
      <FundamentalsPanel title="Valuation" items={valuation} />
      <FundamentalsPanel title="Profitability" items={profitability} />
      <FundamentalsPanel title="Dividends & ownership" items={dividends} />
    </div>
  );
}
