// The desktop installers the service hosts under its API base, one per operating system.
export interface Installer {
  os: string;
  file: string;
  /** Path under the API base. */
  path: string;
}

export const INSTALLERS: readonly Installer[] = [
  { os: 'Windows', file: '.exe installer', path: '/downloads/Orvane_latest_x64-setup.exe' },
  { os: 'macOS', file: '.dmg disk image', path: '/downloads/Orvane_latest_x64.dmg' },
  { os: 'Linux', file: '.AppImage', path: '/downloads/Orvane_latest_amd64.AppImage' },
];
