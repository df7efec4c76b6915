// For the tests that must see that nothing more happens (no further request, no change), or
// that run on fake timers, where Testing Library's waiting cannot let effects run: lets the
// answers already on their way arrive, with the renders and effects they cause, until the
// page stops changing. The clock, fake or real, is not moved on.
import { act } from '@testing-library/preact';
import { vi } from 'vitest';

/** One turn of the event loop: every pending promise reaction runs before it ends. */
function nextTurn(): Promise<unknown> {
  return vi.isFakeTimers() ? vi.advanceTimersByTimeAsync(0) : new Promise((resolve) => setTimeout(resolve, 0));
}

/** An answer can start a render, whose effect sends a request, whose answer renders again. */
const MIN_TURNS = 3;
const MAX_TURNS = 50;

export async function answersArrive(): Promise<void> {
  let changed: boolean;
  const observer = new MutationObserver(() => (changed = true));
  observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  try {
    for (let turn = 0; turn < MAX_TURNS; turn++) {
      changed = false;
      await act(async () => {
        await nextTurn();
      });
      // Mutation records are delivered as a microtask; let them land before looking.
      await Promise.resolve();
      if (turn + 1 >= MIN_TURNS && !changed) return;
    }
  } finally {
    observer.disconnect();
  }
}
