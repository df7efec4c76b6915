// A stand-in for ui/native/secrets in tests: an in-memory credential store that can be
// made to fail.
export const secrets = new Map<string, string>();
export const failures = { get: false, set: false, delete: false };

export function resetFakeSecrets(): void {
  secrets.clear();
  failures.get = failures.set = failures.delete = false;
}

export async function getSecret(name: string): Promise<string | null> {
  if (failures.get) throw new Error('credential store not available');
  return secrets.get(name) ?? null;
}

export async function setSecret(name: string, value: string): Promise<void> {
  if (failures.set) throw new Error('credential store not available');
  secrets.set(name, value);
}

export async function deleteSecret(name: string): Promise<void> {
  if (failures.delete) throw new Error('credential store not available');
  secrets.delete(name);
}
