import type { ComponentChildren } from 'preact';
import { Panel, PanelHeader } from '../../kit/Panel';
import { classNames } from '../../kit/class-names';
import './ReaderNotice.css';

export interface ReaderNoticeProps {
  label: ComponentChildren;
  text: string;
  /** "waiting" is the dimmer text of the loading state. */
  tone: 'waiting' | 'missing';
}

/** The reader's panel when there is no article to show: still loading, or not found. */
export function ReaderNotice({ label, text, tone }: ReaderNoticeProps) {
  return (
    <Panel class="reader-notice">
      <PanelHeader label={label} />
      <p
        class={classNames(
          'reader-notice-text',
          `reader-notice-${tone}`,
          tone === 'waiting' ? 'text-muted' : 'text-secondary',
        )}
      >
        {text}
      </p>
    </Panel>
  );
}
