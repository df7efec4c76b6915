import { KeyCaps } from '../kit/KeyCaps';
import './CommandLineHint.css';

export interface CommandLineHintProps {
  onOpen: () => void;
}

/** The command line's chord as this platform's keyboard prints it (Command on a Mac). */
export function commandLineCaps(platform = navigator.platform): string[] {
  return /^(Mac|iPhone|iPad)/.test(platform) ? ['⌘', 'K'] : ['Ctrl', 'K'];
}

/** The header's reminder of the command line's keys, which opens it when pressed. */
export function CommandLineHint({ onOpen }: CommandLineHintProps) {
  const caps = commandLineCaps();
  return (
    <button
      type="button"
      class="command-line-opener"
      aria-keyshortcuts="/ Control+K"
      title="Command line"
      onClick={onOpen}
    >
      <span class="visually-hidden">Command line </span>
      <KeyCaps caps={caps} />
    </button>
  );
}
