// Scaffold: replaced by the portfolio screen.
export interface PortfolioScreenProps {
  onPickSymbol: (symbol: string) => void;
  onSignIn: () => void;
}
export function PortfolioScreen(_props: PortfolioScreenProps) {
  return null;
}
