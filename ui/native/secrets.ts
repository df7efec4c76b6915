// The shell's credential store (the desktop keyring), by secret name. Every failure
// rejects with the shell's text, which never contains the secret.
import { invoke } from './bridge';

/** The secret stored under name, or null when there is none. */
export async function getSecret(name: string): Promise<string | null> {
  const value = await invoke<string | null>('secrets.get', { name });
  return typeof value === 'string' ? value : null;
}

/** Stores value under name, replacing what was there. */
export async function setSecret(name: string, value: string): Promise<void> {
  await invoke('secrets.set', { name, value });
}

/** Removes the secret; removing an absent one succeeds. */
export async function deleteSecret(name: string): Promise<void> {
  await invoke('secrets.delete', { name });
}
