import type { ComponentChildren } from 'preact';
import { classNames } from './class-names';
import './NeutralBox.css';

export interface NeutralBoxProps {
  /** The upper-case caption above the content. */
  caption: string;
  class?: string;
  children?: ComponentChildren;
}

/** The neutral-palette box of the settings and download screens, with its caption. */
export function NeutralBox({ caption, class: extra, children }: NeutralBoxProps) {
  return (
    <div class={classNames('neutral-box', extra)}>
      <div class="neutral-box-caption">{caption}</div>
      {children}
    </div>
  );
}
