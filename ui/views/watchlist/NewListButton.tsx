import { useEffect, useRef, useState } from 'preact/hooks';
import { ListNameForm } from './ListNameForm';

export interface NewListButtonProps {
  /** Yields the text of a failure, or undefined once the list exists. */
  onCreate: (name: string) => Promise<string | undefined>;
}

/** "+ New list", which opens a name field in its place. */
export function NewListButton({ onCreate }: NewListButtonProps) {
  const [naming, setNaming] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const wasNaming = useRef(false);
  // Back from the field, the focus returns to the button that opened it.
  useEffect(() => {
    if (wasNaming.current && !naming) button.current?.focus();
    wasNaming.current = naming;
  }, [naming]);
  if (!naming) {
    return (
      <button
        ref={button}
        type="button"
        class="new-list-button header-button caps text-secondary"
        onClick={() => setNaming(true)}
      >
        + New list
      </button>
    );
  }
  return (
    <ListNameForm
      submitLabel="Create"
      onSubmit={async (name) => {
        const failure = await onCreate(name);
        if (failure === undefined) setNaming(false);
        return failure;
      }}
      onCancel={() => setNaming(false)}
    />
  );
}
