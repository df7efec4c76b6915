// Scaffold: replaced by the quote page.
export interface QuotePageProps {
  symbol: string;
  onOpenNewsArticle: (uuid: string) => void;
}
export function QuotePage(_props: QuotePageProps) {
  return null;
}
