// The shell's notification object in place of the web view's own. Creating one shows a
// desktop notification through the shell; the permission is read-only to the page.
let permission = 'default';

class Notification extends EventTarget {
  constructor(title, options) {
    super();
    if (arguments.length === 0) {
      throw new TypeError("Failed to construct 'Notification': 1 argument required");
    }
    const record = Object.assign({}, options, { title: String(title) });
    this.title = record.title;
    this.body = typeof record.body === 'string' ? record.body : '';
    this.tag = typeof record.tag === 'string' ? record.tag : '';
    this.data = record.data === undefined ? null : record.data;
    shellCall('notification.notify', record).catch(() => {});
  }

  static get permission() {
    return permission;
  }

  static set permission(_value) {
    throw new TypeError('Readonly property');
  }

  static async requestPermission(callback) {
    const answer = await shellCall('notification.request_permission', {});
    permission = answer === 'prompt' || answer === 'prompt-with-rationale' ? 'default' : answer;
    if (typeof callback === 'function') callback(answer);
    return answer;
  }

  close() {}
}

Object.defineProperty(window, 'Notification', {
  value: Notification,
  writable: true,
  configurable: true,
  enumerable: false,
});

// Settled once at load without asking the shell: a permission still "default" counts as
// not granted, so the page reads "denied" until it makes a permission request.
if (permission === 'default') permission = 'denied';
