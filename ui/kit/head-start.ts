// Loads begun before the first render and handed to the view that asks for them first.
// A view's effects run only once the web view has drawn its first frame, which on software
// rendering takes a few hundred milliseconds; a request begun as the script starts is under
// way, or answered, by then.
type Load<T> = () => Promise<T>;

const begun = new Map<Load<unknown>, Promise<unknown>>();

/** Calls load now and keeps its answer for the next loadWithHeadStart(load); once per load. */
export function startAhead<T>(load: Load<T>): void {
  if (begun.has(load)) return;
  let answer: Promise<T>;
  try {
    answer = load();
  } catch (error) {
    answer = Promise.reject(error);
  }
  // The taker hears a failure; until it takes the answer, the failure is not unhandled.
  answer.catch(() => {});
  begun.set(load, answer);
}

/** The answer startAhead(load) began, handed over once; a fresh call of load otherwise. */
export function loadWithHeadStart<T>(load: Load<T>): Promise<T> {
  const answer = begun.get(load) as Promise<T> | undefined;
  if (answer === undefined) return load();
  begun.delete(load);
  return answer;
}
