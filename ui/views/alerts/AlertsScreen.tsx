// Scaffold: replaced by the alerts screen.
export function AlertsScreen() {
  return null;
}
