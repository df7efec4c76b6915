// The small layer over the shell's Notification object that the alert engine and the
// alerts screen share: ask, request, show.
import { queryNotificationPermission } from '../native/notification';

/**
 * Whether notifications may be shown. A settled permission is answered without asking the
 * shell; only "default" asks its permission query, where no answer counts as no.
 */
export async function isNotificationPermissionGranted(): Promise<boolean> {
  const permission = window.Notification.permission;
  if (permission !== 'default') return permission === 'granted';
  return (await queryNotificationPermission()) === true;
}

/** The shell's answer word to a permission request ("granted", "denied", "default", ...). */
export function requestNotificationPermission(): Promise<string> {
  return window.Notification.requestPermission();
}

/** Granted already, or granted by a request made now. */
export async function ensureNotificationPermission(): Promise<boolean> {
  if (await isNotificationPermissionGranted()) return true;
  return (await requestNotificationPermission()) === 'granted';
}

/** Shows one desktop notification; the shell reports no failure, and none is raised here. */
export function showNotification(title: string, options: { body: string }): void {
  try {
    new window.Notification(title, options);
  } catch {
    // Nothing to tell anyone: a notification that cannot be shown is simply not shown.
  }
}
