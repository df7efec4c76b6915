import { version as packageVersion } from '../package.json';
import { shellInfo } from '../native/shell-info';

/** The version the shell was built as; the interface package's own outside the shell. */
export function appVersion(): string {
  return shellInfo().version || packageVersion;
}
