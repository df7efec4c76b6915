import './KeyCaps.css';

export interface KeyCapsProps {
  /** One cap per key, pressed together: ['Ctrl', 'K']. */
  caps: readonly string[];
}

/** The keys of one key press, each drawn as a small key cap. */
export function KeyCaps({ caps }: KeyCapsProps) {
  return (
    <kbd class="key-caps">
      {caps.map((cap, index) => (
        <kbd key={index} class="key-cap">
          {cap}
        </kbd>
      ))}
    </kbd>
  );
}
