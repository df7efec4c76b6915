import type { ComponentChildren } from 'preact';
import { classNames } from './class-names';
import './NeutralBox.css';

export interface NeutralBoxProps {
  /** The upper-case caption above the content: the screen's heading. */
  caption: string;
  class?: string;
  children?: ComponentChildren;
}

/** The neutral-palette box of the settings and download screens, with its caption. */
export function NeutralBox({ caption, class: extra, children }: NeutralBoxProps) {
  return (
    <div class={classNames('neutral-box', extra)}>
      <h1 class="neutral-box-caption neutral-caption">{caption}</h1>
      {children}
    </div>
  );
}
