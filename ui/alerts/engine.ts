// Scaffold: replaced by the price-alert engine.
export function startAlertEngine(): void {}
export function stopAlertEngine(): void {}
