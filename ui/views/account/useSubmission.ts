// One submission at a time for the account forms: validation, the submitting flag, and the
// error line fed by the failure's display message or the form's own fallback text.
import { useCallback, useRef, useState } from 'preact/hooks';
import { displayMessage } from '../../api/request';
import { useLatest } from '../../kit/useLatest';

export interface Submission {
  submitting: boolean;
  error: string | null;
  /**
   * Clears the error, then shows what `check` finds wrong, or else runs `action` and calls
   * `onSuccess` when it succeeds. Ignored while an earlier submission is still under way.
   */
  submit(check: () => string | undefined, action: () => Promise<unknown>, onSuccess: () => void): Promise<void>;
}

export function useSubmission(fallback: string): Submission {
  const [submitting, setSubmitting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // A ref, not the state: a second Enter in the same moment must see the first at once.
  const busy = useRef(false);
  const latest = useLatest();

  const submit = useCallback(
    async (check: () => string | undefined, action: () => Promise<unknown>, onSuccess: () => void) => {
      if (busy.current) return;
      setError(null);
      const problem = check();
      if (problem) {
        setError(problem);
        return;
      }
      busy.current = true;
      setSubmitting(true);
      try {
        await action();
        onSuccess();
      } catch (failure) {
        if (latest.shown()) setError(displayMessage(failure) ?? fallback);
      } finally {
        busy.current = false;
        if (latest.shown()) setSubmitting(false);
      }
    },
    [fallback, latest],
  );

  return { submitting, error, submit };
}
