// Everything about one symbol. The page loads when the symbol changes (the chart also when
// its range changes) and keeps the previous symbol's data on screen until the new answers
// arrive; the frame keeps the same page across symbols, so the range stays selected.
import { useMemo, useState } from 'preact/hooks';
import { loadChartChoices, saveChartChoices, type ChartChoices } from '../../api/chart-choices';
import { fetchChart, fetchNews, fetchQuote, fetchSummary } from '../../api/market';
import type { ChartPoint, NewsItem } from '../../api/market-types';
import { useAuth } from '../../api/session';
import { useViewCommands } from '../../frame/view-commands';
import { useLoad } from '../../kit/useLoad';
import { AnalystPanel } from './AnalystPanel';
import { FundamentalsRow } from './FundamentalsRow';
import { DEFAULT_CHART_RANGE, type ChartRange } from './chart-ranges';
import { PricePanel } from './PricePanel';
import { ProfilePanel } from './ProfilePanel';
import { quoteFigures } from './quote-figures';
import { QuoteNewsPanel } from './QuoteNewsPanel';
import { ListsMenu } from './ListsMenu';
import { QuotePanel } from './QuotePanel';
import { RangePanels } from './RangePanels';
import { useComparedCharts } from './useComparedCharts';
import { useWatchlistFlag } from './useWatchlistFlag';

export interface QuotePageProps {
  symbol: string;
  onOpenNewsArticle: (uuid: string) => void;
}

const HEADLINE_LIMIT = 10;
// Shared empty lists keep the chart from being handed a "new" list on every draw.
const NO_POINTS: ChartPoint[] = [];
const NO_HEADLINES: NewsItem[] = [];

/** The quote, summary and headlines of a symbol, asked together and applied together. */
async function loadSymbol(symbol: string) {
  const [quote, summary, headlines] = await Promise.all([
    fetchQuote(symbol),
    fetchSummary(symbol),
    fetchNews(symbol, HEADLINE_LIMIT),
  ]);
  return { quote, summary, headlines };
}

export function QuotePage({ symbol, onOpenNewsArticle }: QuotePageProps) {
  const { user } = useAuth();
  const [range, setRange] = useState<ChartRange>(DEFAULT_CHART_RANGE);
  const details = useLoad(() => loadSymbol(symbol), [symbol], { keepOnChange: true });
  const chart = useLoad(() => fetchChart(symbol, range), [symbol, range], { keepOnChange: true });
  const watchlist = useWatchlistFlag(symbol, user);
  const [studies, setStudies] = useState<ChartChoices>(loadChartChoices);
  const comparedSymbols = useMemo(() => studies.compared.filter((s) => s !== symbol), [studies.compared, symbol]);
  const compared = useComparedCharts(comparedSymbols, range, studies.compare);

  const changeStudies = (next: ChartChoices) => {
    setStudies(next);
    try {
      saveChartChoices(next);
    } catch {
      // Storage refused: the choice holds for this run only.
    }
  };

  const toggleWatchlist = () => void watchlist.toggle();
  useViewCommands({ pickRange: setRange, toggleWatchlist });

  const quote = details.data?.quote;
  const summary = details.data?.summary;
  const figures = useMemo(() => quoteFigures(quote, summary), [quote, summary]);

  return (
    <div class="quote-page screen-stack">
      <QuotePanel
        symbol={symbol}
        quote={quote}
        figures={figures}
        inWatchlist={watchlist.inList}
        onToggleWatchlist={toggleWatchlist}
        listsMenu={<ListsMenu symbol={symbol} user={user} onDefaultChange={watchlist.set} />}
      />
      <RangePanels quote={quote} price={figures.price} />
      <PricePanel
        symbol={symbol}
        range={range}
        points={chart.data ?? NO_POINTS}
        onRange={setRange}
        studies={studies}
        onStudies={changeStudies}
        compared={compared}
      />
      <FundamentalsRow quote={quote} figures={figures} />
      <div class="quote-page-pair panel-pair">
        <AnalystPanel figures={figures} />
        <ProfilePanel quote={quote} figures={figures} />
      </div>
      <QuoteNewsPanel
        symbol={symbol}
        headlines={details.data?.headlines ?? NO_HEADLINES}
        onOpenNewsArticle={onOpenNewsArticle}
      />
    </div>
  );
}
