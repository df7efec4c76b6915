// Scaffold: replaced by the download screen.
export function DownloadScreen() {
  return null;
}
