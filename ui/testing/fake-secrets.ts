// A stand-in for ui/native/secrets in tests: an in-memory credential store that can be
// made to fail, or to hold its answers back until the test releases them.
export const secrets = new Map<string, string>();
export const failures = { get: false, set: false, delete: false };
type Operation = 'get' | 'set' | 'delete';
const held = new Map<Operation, Promise<void>>();

export function resetFakeSecrets(): void {
  secrets.clear();
  failures.get = failures.set = failures.delete = false;
  held.clear();
}

/** Calls of the given operations (all by default) wait until the returned function is called. */
export function holdSecrets(...operations: Operation[]): () => void {
  let release!: () => void;
  const gate = new Promise<void>((resolve) => (release = resolve));
  const ops: Operation[] = operations.length ? operations : ['get', 'set', 'delete'];
  for (const op of ops) held.set(op, gate);
  return () => {
    for (const op of ops) if (held.get(op) === gate) held.delete(op);
    release();
  };
}

export async function getSecret(name: string): Promise<string | null> {
  if (held.has('get')) await held.get('get');
  if (failures.get) throw new Error('credential store not available');
  return secrets.get(name) ?? null;
}

export async function setSecret(name: string, value: string): Promise<void> {
  if (held.has('set')) await held.get('set');
  if (failures.set) throw new Error('credential store not available');
  secrets.set(name, value);
}

export async function deleteSecret(name: string): Promise<void> {
  if (held.has('delete')) await held.get('delete');
  if (failures.delete) throw new Error('credential store not available');
  secrets.delete(name);
}
