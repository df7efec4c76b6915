// Scaffold: replaced by the settings screen.
export function SettingsScreen() {
  return null;
}
