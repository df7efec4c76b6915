// Reads the shell's secrets from the session's secret service (the keyring that
// scripts/desktop-session starts), as the shell stores them: schema com.orvane.app.Secret,
// one attribute "name".
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

const lookup = `
import sys, gi
gi.require_version('Secret', '1')
from gi.repository import Secret
schema = Secret.Schema.new('com.orvane.app.Secret', Secret.SchemaFlags.NONE, {'name': Secret.SchemaAttributeType.STRING})
value = Secret.password_lookup_sync(schema, {'name': sys.argv[1]}, None)
sys.stdout.write('' if value is None else '=' + value)
`;

/** The secret stored under name, or null when there is none. */
export async function keyringSecret(name) {
  const { stdout } = await run('/usr/bin/python3', ['-c', lookup, name], { timeout: 10000 });
  return stdout.startsWith('=') ? stdout.slice(1) : null;
}
