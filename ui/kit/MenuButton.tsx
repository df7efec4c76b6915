// A button that opens a small menu of actions or choices, usable by keyboard: Enter, Space
// or the down arrow open it on the first item (the up arrow on the last), the arrows, Home
// and End move between items, Escape closes it and gives the focus back to the button, and
// Tab or a press outside closes it.
import type { ComponentChildren } from 'preact';
import { useEffect, useId, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { classNames } from './class-names';
import './MenuButton.css';

export interface MenuItem {
  key: string;
  label: ComponentChildren;
  /** A choice that is on or off, shown with a check mark; absent for a plain action. */
  checked?: boolean;
  disabled?: boolean;
  /** Keeps the menu open after the item is chosen, to choose more. */
  keepOpen?: boolean;
  onSelect: () => void;
}

export interface MenuButtonProps {
  /** What the button shows. */
  children: ComponentChildren;
  /** The button's accessible name, and the menu's. */
  label: string;
  buttonClass?: string;
  /** The items; undefined while they load. */
  items: MenuItem[] | undefined;
  /** A line under the items, such as why the last choice failed. */
  note?: string;
  onOpenChange?: (open: boolean) => void;
}

export function MenuButton({ children, label, buttonClass, items, note, onOpenChange }: MenuButtonProps) {
  const [open, setOpen] = useState(false);
  // Which item takes the focus once the menu is drawn: the first, the last, or none.
  const [focusOnOpen, setFocusOnOpen] = useState<'first' | 'last'>('first');
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLUListElement>(null);
  const menuId = useId();

  const setShown = (shown: boolean, returnFocus = false) => {
    setOpen(shown);
    onOpenChange?.(shown);
    if (!shown && returnFocus) button.current?.focus();
  };

  const itemElements = () => [...(menu.current?.querySelectorAll<HTMLElement>('[role^="menuitem"]') ?? [])];

  // Once open (and again when the items arrive), the focus moves into the menu.
  const loaded = items !== undefined;
  useLayoutEffect(() => {
    if (!open) return;
    const elements = itemElements();
    if (!menu.current?.contains(document.activeElement) || document.activeElement === menu.current) {
      const target = focusOnOpen === 'last' ? elements.at(-1) : elements[0];
      (target ?? menu.current)?.focus();
    }
  }, [open, loaded, focusOnOpen]);

  useEffect(() => {
    if (!open) return;
    const outside = (event: Event) => {
      if (root.current && !root.current.contains(event.target as Node)) setShown(false);
    };
    document.addEventListener('mousedown', outside, true);
    return () => document.removeEventListener('mousedown', outside, true);
    // setShown only closes; the listener lives as long as the menu is open.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);

  const openAt = (where: 'first' | 'last') => {
    setFocusOnOpen(where);
    setShown(true);
  };

  const onButtonKey = (event: KeyboardEvent) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      openAt(event.key === 'ArrowUp' ? 'last' : 'first');
    }
  };

  const onMenuKey = (event: KeyboardEvent) => {
    const elements = itemElements();
    const at = elements.indexOf(document.activeElement as HTMLElement);
    const move = (index: number) => {
      event.preventDefault();
      elements[(index + elements.length) % elements.length]?.focus();
    };
    if (event.key === 'ArrowDown') move(at + 1);
    else if (event.key === 'ArrowUp') move(at < 0 ? -1 : at - 1);
    else if (event.key === 'Home') move(0);
    else if (event.key === 'End') move(-1);
    else if (event.key === 'Escape') {
      event.preventDefault();
      // The menu's Escape is its own: the page's shortcuts do not see it.
      event.stopPropagation();
      setShown(false, true);
    } else if (event.key === 'Tab') setShown(false);
  };

  const choose = (item: MenuItem) => {
    if (item.disabled) return;
    if (!item.keepOpen) setShown(false, true);
    item.onSelect();
  };

  return (
    <div class="menu-button" ref={root}>
      <button
        ref={button}
        type="button"
        class={buttonClass}
        aria-label={label}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => (open ? setShown(false) : openAt('first'))}
        onKeyDown={onButtonKey}
      >
        {children}
      </button>
      {open && (
        <div class="menu-popup drop-down plain-case">
          <ul id={menuId} ref={menu} role="menu" aria-label={label} tabIndex={-1} onKeyDown={onMenuKey}>
            {items === undefined ? (
              <li role="none">
                <span role="menuitem" aria-disabled="true" tabIndex={-1} class="menu-item menu-item-pending text-muted">
                  Loading…
                </span>
              </li>
            ) : (
              items.map((item) => (
                <li role="none" key={item.key}>
                  <button
                    type="button"
                    role={item.checked === undefined ? 'menuitem' : 'menuitemcheckbox'}
                    aria-checked={item.checked}
                    aria-disabled={item.disabled || undefined}
                    tabIndex={-1}
                    class={classNames('menu-item row', item.disabled && 'menu-item-disabled text-muted')}
                    onClick={() => choose(item)}
                  >
                    {item.checked !== undefined && (
                      <span class="menu-item-check" aria-hidden="true">
                        {item.checked ? '✓' : ''}
                      </span>
                    )}
                    <span class="menu-item-label truncate">{item.label}</span>
                  </button>
                </li>
              ))
            )}
          </ul>
          {note && (
            <p class="menu-note text-loss" role="alert">
              {note}
            </p>
          )}
        </div>
      )}
    </div>
  );
}
