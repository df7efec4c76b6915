// The current time for views that show ages, redrawn every tick so that "2m ago" moves on
// while the view is shown. The timer stops with the view.
import { useEffect, useState } from 'preact/hooks';

export function useNow(tickMs = 60_000): number {
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), tickMs);
    return () => clearInterval(timer);
  }, [tickMs]);
  return now;
}
