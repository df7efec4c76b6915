import type { ComponentChildren } from 'preact';
import { LINK_REL, LINK_TARGET } from './sanitize-article';
import { webAddress } from './web-address';

export interface OutsideLinkProps {
  href: string | null | undefined;
  class?: string;
  children: ComponentChildren;
}

/**
 * A link the shell hands to the system browser. An address that is not absolute http(s)
 * (the service relays it from a publisher) gets no href, so it cannot run or navigate.
 */
export function OutsideLink({ href, class: className, children }: OutsideLinkProps) {
  return (
    <a class={className} href={webAddress(href)} target={LINK_TARGET} rel={LINK_REL}>
      {children}
    </a>
  );
}
