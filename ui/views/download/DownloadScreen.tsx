import { apiBaseUrl } from '../../api/settings';
import { InstallerRow } from './InstallerRow';
import { INSTALLERS } from './installers';
import { NeutralBox } from '../../kit/NeutralBox';
import './DownloadScreen.css';

/** Links to the desktop installers under the API base, read afresh at every drawing. */
export function DownloadScreen() {
  const base = apiBaseUrl();
  return (
    <NeutralBox class="download-screen" caption="Share the app">
      <p class="download-intro neutral-secondary">
        Direct download links for each platform. These are the same files served from the website's{' '}
        <code class="download-path">/download</code> page.
      </p>
      <ul class="download-rows">
        {INSTALLERS.map((installer) => (
          <InstallerRow key={installer.path} installer={installer} url={base + installer.path} />
        ))}
      </ul>
    </NeutralBox>
  );
}
