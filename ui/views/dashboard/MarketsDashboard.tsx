// Scaffold: replaced by the markets dashboard.
export interface MarketsDashboardProps {
  onPickSymbol: (symbol: string) => void;
  onOpenNewsArticle: (uuid: string) => void;
  onOpenNews: () => void;
}
export function MarketsDashboard(_props: MarketsDashboardProps) {
  return null;
}
