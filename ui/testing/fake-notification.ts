// A stand-in for the Notification object the shell injects: a permission word the test
// sets, a request that answers what the test says, and a record of every notification shown.
import { setBridgeForTests } from '../native/bridge';

export interface ShownNotification {
  title: string;
  body: string | undefined;
}

export const shown: ShownNotification[] = [];

export const fakeNotifications = {
  permission: 'default' as string,
  /** The shell's answer to a permission request; a function lets a test hold it back. */
  requestAnswer: 'granted' as string | (() => Promise<string>),
  requests: 0,
  /** The shell's permission query: yes, no, null for no answer, or an Error to fail. */
  queryAnswer: true as boolean | null | Error,
  queries: 0,
};

class FakeNotification {
  constructor(title: string, options?: { body?: string }) {
    shown.push({ title, body: options?.body });
  }

  static get permission(): string {
    return fakeNotifications.permission;
  }

  static async requestPermission(): Promise<string> {
    fakeNotifications.requests++;
    const { requestAnswer } = fakeNotifications;
    const answer = typeof requestAnswer === 'function' ? await requestAnswer() : requestAnswer;
    fakeNotifications.permission = answer === 'prompt' || answer === 'prompt-with-rationale' ? 'default' : answer;
    return answer;
  }
}

/** Puts the fake on window and answers the shell's permission query from fakeNotifications. */
export function installFakeNotifications(permission = 'denied'): void {
  shown.length = 0;
  Object.assign(fakeNotifications, {
    permission,
    requestAnswer: 'granted',
    requests: 0,
    queryAnswer: true,
    queries: 0,
  });
  Object.defineProperty(window, 'Notification', { value: FakeNotification, writable: true, configurable: true });
  setBridgeForTests(async (op) => {
    if (op !== 'notification.is_permission_granted') throw new Error(`${op} is not faked`);
    fakeNotifications.queries++;
    if (fakeNotifications.queryAnswer instanceof Error) throw fakeNotifications.queryAnswer;
    return fakeNotifications.queryAnswer;
  });
}
