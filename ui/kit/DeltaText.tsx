import type { ComponentChildren, JSX } from 'preact';
import { classNames } from './class-names';
import { deltaColor } from './format';

export interface DeltaTextProps {
  /**
   * Colours the text by deltaColor. Leave it out (undefined) to keep the surrounding colour;
   * null, as a record field present without a value, colours it flat.
   */
  delta?: number | null;
  class?: string;
  style?: JSX.CSSProperties;
  children?: ComponentChildren;
}

export function DeltaText({ delta, class: extra, style, children }: DeltaTextProps) {
  const colour = delta === undefined ? undefined : deltaColor(delta);
  return (
    <span class={classNames('num', extra)} style={colour ? { ...style, color: colour } : style}>
      {children}
    </span>
  );
}
