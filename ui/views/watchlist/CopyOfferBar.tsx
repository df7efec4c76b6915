import type { CopyOffer } from './useCopyOffer';
import './CopyOfferBar.css';

/** "Copy 3 symbols from this computer to your account", with Copy and Not now. */
export function CopyOfferBar({ offer }: { offer: CopyOffer }) {
  const count = offer.symbols.length;
  return (
    <div class="copy-offer row" role="region" aria-label="Copy this computer's watchlist">
      <div class="copy-offer-text">
        <p>
          Copy {count} {count === 1 ? 'symbol' : 'symbols'} from this computer to your account
        </p>
        <p class="copy-offer-symbols num truncate text-secondary">{offer.symbols.join(', ')}</p>
      </div>
      {offer.error && (
        <p class="copy-offer-error text-loss" role="alert">
          {offer.error}
        </p>
      )}
      <div class="copy-offer-actions row">
        <button type="button" class="outline-button" disabled={offer.busy} onClick={offer.copy}>
          {offer.busy ? 'Copying…' : 'Copy'}
        </button>
        <button
          type="button"
          class="copy-offer-dismiss caps quiet-button text-secondary"
          disabled={offer.busy}
          onClick={offer.dismiss}
        >
          Not now
        </button>
      </div>
    </div>
  );
}
