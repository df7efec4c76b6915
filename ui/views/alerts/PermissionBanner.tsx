import './PermissionBanner.css';

export interface PermissionBannerProps {
  onEnable: () => void;
}

/** Says that alerts cannot fire yet and offers to ask for notification permission. */
export function PermissionBanner({ onEnable }: PermissionBannerProps) {
  return (
    <div class="alert-permission-banner row-between">
      <span>Notifications are off. Alerts can't fire without permission.</span>
      <button type="button" class="alert-permission-enable" onClick={onEnable}>
        Enable
      </button>
    </div>
  );
}
