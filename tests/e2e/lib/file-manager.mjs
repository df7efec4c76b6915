// A stand-in desktop file manager on the session bus: it owns org.freedesktop.FileManager1
// and records the URIs of every ShowItems call, one per line. Started and stopped by the
// test that needs it, by process id.
import { spawn } from 'node:child_process';
import { mkdtemp, readFile, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const script = `
import sys
from gi.repository import Gio, GLib
capture, ready = sys.argv[1], sys.argv[2]
XML = """<node><interface name="org.freedesktop.FileManager1">
<method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
<method name="ShowFolders"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
</interface></node>"""
node = Gio.DBusNodeInfo.new_for_xml(XML)
def on_call(conn, sender, path, iface, method, params, invocation):
    uris, _ = params.unpack()
    with open(capture, "a", encoding="utf-8") as out:
        for uri in uris:
            out.write(method + " " + uri + "\\n")
    invocation.return_value(None)
def on_bus(conn, name):
    conn.register_object("/org/freedesktop/FileManager1", node.interfaces[0], on_call, None, None)
def on_name(conn, name):
    open(ready, "w").close()
Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.FileManager1",
                 Gio.BusNameOwnerFlags.NONE, on_bus, on_name, lambda *a: sys.exit(1))
GLib.MainLoop().run()
`;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Starts the stand-in; resolves once it owns its name. */
export async function startFileManager() {
  const dir = await mkdtemp(join(tmpdir(), 'orvane-file-manager-'));
  const capture = join(dir, 'shown');
  const ready = join(dir, 'ready');
  const child = spawn('/usr/bin/python3', ['-c', script, capture, ready], { stdio: 'ignore' });
  const deadline = Date.now() + 10000;
  for (;;) {
    if (
      await stat(ready).then(
        () => true,
        () => false,
      )
    )
      break;
    if (Date.now() > deadline || child.exitCode !== null) {
      child.kill();
      throw new Error('the stand-in file manager did not start');
    }
    await sleep(50);
  }
  return {
    /** Lines "ShowItems <uri>" so far. */
    shown: async () => (await readFile(capture, 'utf8').catch(() => '')).split('\n').filter(Boolean),
    close: async () => {
      process.kill(child.pid);
      await rm(dir, { recursive: true, force: true });
    },
  };
}
