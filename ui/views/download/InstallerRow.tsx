import { openUrl } from '../../native/opener';
import type { Installer } from './installers';
import './InstallerRow.css';

export interface InstallerRowProps {
  installer: Installer;
  /** The full address of the installer. */
  url: string;
}

/** One installer: its system and kind of file, and a button that opens it in the system's handler. */
export function InstallerRow({ installer, url }: InstallerRowProps) {
  // A refused or failed open shows nothing and changes nothing.
  const open = () => void openUrl(url).catch(() => {});
  return (
    <li class="installer-row row-between">
      <div>
        <div class="installer-os">{installer.os}</div>
        <div class="installer-file neutral-note">{installer.file}</div>
      </div>
      <button type="button" class="installer-open neutral-hover" onClick={open}>
        Open download
      </button>
    </li>
  );
}
