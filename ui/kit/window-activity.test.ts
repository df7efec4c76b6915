import { afterEach, describe, expect, it, vi } from 'vitest';
import { followWindowActivity, INACTIVE_CLASS } from './window-activity';

let stop: (() => void) | undefined;
afterEach(() => {
  stop?.();
  vi.restoreAllMocks();
  document.documentElement.classList.remove(INACTIVE_CLASS);
});

const inactive = () => document.documentElement.classList.contains(INACTIVE_CLASS);

describe('window activity', () => {
  it('marks the document while the window is unfocused or hidden, and clears it when back', () => {
    const focus = vi.spyOn(document, 'hasFocus').mockReturnValue(true);
    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('visible');
    stop = followWindowActivity();
    expect(inactive()).toBe(false);

    focus.mockReturnValue(false);
    window.dispatchEvent(new Event('blur'));
    expect(inactive()).toBe(true);

    focus.mockReturnValue(true);
    window.dispatchEvent(new Event('focus'));
    expect(inactive()).toBe(false);

    visibility.mockReturnValue('hidden');
    document.dispatchEvent(new Event('visibilitychange'));
    expect(inactive()).toBe(true);
  });

  it('stops following once stopped', () => {
    const focus = vi.spyOn(document, 'hasFocus').mockReturnValue(true);
    followWindowActivity()();
    focus.mockReturnValue(false);
    window.dispatchEvent(new Event('blur'));
    expect(inactive()).toBe(false);
  });
});
