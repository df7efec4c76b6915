import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { SETTINGS_KEY } from '../../api/settings';
import { setBridgeForTests } from '../../native/bridge';
import { DownloadScreen } from './DownloadScreen';

let opened: unknown[] = [];

beforeEach(() => {
  localStorage.clear();
  opened = [];
  setBridgeForTests(async (op, args) => {
    opened.push({ op, args });
    return null;
  });
});

afterEach(() => {
  cleanup();
  setBridgeForTests();
});

const rowTexts = () => [...document.querySelectorAll('.installer-row')].map((row) => row.textContent);

function openAll(): unknown[] {
  for (const button of screen.getAllByRole('button', { name: 'Open download' })) fireEvent.click(button);
  return opened;
}

describe('DownloadScreen', () => {
  it('lists the three installers in order', () => {
    render(<DownloadScreen />);
    expect(rowTexts()).toEqual([
      'Windows.exe installerOpen download',
      'macOS.dmg disk imageOpen download',
      'Linux.AppImageOpen download',
    ]);
  });

  it.each([
    ['the default origin', undefined, 'http://localhost:3000'],
    ['a base with one trailing slash', 'https://api.example.com/', 'https://api.example.com'],
    ['a base with two trailing slashes', 'https://api.example.com//', 'https://api.example.com/'],
  ])('opens each installer under %s through the shell', (_, apiBase, prefix) => {
    if (apiBase) localStorage.setItem(SETTINGS_KEY, JSON.stringify({ apiBase }));
    render(<DownloadScreen />);
    expect(openAll()).toEqual(
      [
        '/downloads/Orvane_latest_x64-setup.exe',
        '/downloads/Orvane_latest_x64.dmg',
        '/downloads/Orvane_latest_amd64.AppImage',
      ].map((path) => ({ op: 'opener.open_url', args: { url: prefix + path } })),
    );
  });

  it('shows nothing when the shell refuses to open a link', async () => {
    setBridgeForTests(async () => {
      throw new Error('opener.open_url refused');
    });
    render(<DownloadScreen />);
    fireEvent.click(screen.getAllByRole('button', { name: 'Open download' })[0]);
    await Promise.resolve();
    expect(rowTexts()).toHaveLength(3);
  });
});
