import { Panel, PanelHeader } from '../../kit/Panel';
import './PortfolioSignInPrompt.css';

/** What the portfolio offers without an account: a way to sign in. */
export function PortfolioSignInPrompt({ onSignIn }: { onSignIn: () => void }) {
  return (
    <div class="portfolio-sign-in-screen">
      <Panel>
        <PanelHeader label="Portfolio" />
        <div class="portfolio-sign-in">
          <p class="portfolio-sign-in-text text-secondary">Sign in to track holdings across devices.</p>
          <button type="button" class="portfolio-sign-in-button outline-button" onClick={onSignIn}>
            Sign in
          </button>
        </div>
      </Panel>
    </div>
  );
}
