// The shell's own permission query for desktop notifications. Showing notifications and
// requesting permission go through the standard Notification object the shell injects.
import { invoke } from './bridge';

/** The shell's answer: yes, no, or null when it gives none. Rejects when the call fails. */
export async function queryNotificationPermission(): Promise<boolean | null> {
  const answer = await invoke<unknown>('notification.is_permission_granted', {});
  return typeof answer === 'boolean' ? answer : null;
}
