import type { ComponentChildren } from 'preact';
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { classNames } from '../kit/class-names';
import './Overlay.css';

export interface OverlayProps {
  /** The dialog's accessible name. */
  label: string;
  class: string;
  onClose: () => void;
  children: ComponentChildren;
}

const FOCUSABLE = 'button:not([disabled]), [href], input:not([disabled]), select, textarea, [tabindex="0"]';

/**
 * A modal dialog over the content: it takes the focus (its first control) and keeps Tab
 * inside itself; Escape or a press beside it closes it, and the focus goes back where it
 * was when the dialog opened.
 */
export function Overlay({ label, class: className, onClose, children }: OverlayProps) {
  const dialog = useRef<HTMLDivElement>(null);
  // Read on the first draw, before the dialog takes the focus.
  const [opener] = useState(() => document.activeElement);

  // Before the next key press is handled: keys typed right after the one that opened the
  // dialog belong in it.
  useLayoutEffect(() => {
    dialog.current?.querySelector<HTMLElement>(FOCUSABLE)?.focus();
    return () => {
      if (opener instanceof HTMLElement && opener.isConnected) opener.focus();
    };
  }, [opener]);

  // On the document, so that Escape and Tab work wherever the focus is; at once, so that an
  // Escape pressed right after the opening press is not lost.
  const close = useRef(onClose);
  close.current = onClose;
  useLayoutEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        close.current();
      } else if (event.key === 'Tab' && dialog.current) {
        event.preventDefault();
        const controls = Array.from(dialog.current.querySelectorAll<HTMLElement>(FOCUSABLE));
        if (controls.length === 0) return;
        const at = controls.indexOf(document.activeElement as HTMLElement);
        const next = event.shiftKey ? (at <= 0 ? controls.length - 1 : at - 1) : (at + 1) % controls.length;
        controls[next].focus();
      }
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, []);

  return (
    <div
      class="overlay"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={dialog}
        role="dialog"
        aria-modal="true"
        aria-label={label}
        class={classNames('overlay-dialog neutral-popup', className)}
      >
        {children}
      </div>
    </div>
  );
}
