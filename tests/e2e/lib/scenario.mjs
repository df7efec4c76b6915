// What every scenario starts from: the real service with demo data and a fresh data folder,
// and the app in a profile folder of its own; and the one way to take them down again.
import { after, before } from 'node:test';
import { openApp } from './app.mjs';
import { freshProfile } from './profile.mjs';
import { startService } from './service.mjs';
import { openShell } from './shell.mjs';

export async function startScenario() {
  const service = await startService();
  const profile = await freshProfile();
  const app = await openApp({ env: profile.env });
  return { service, profile, app };
}

/**
 * One scenario for all the tests of a file: started before the first, stopped after the
 * last; onStart is handed its parts ({service, profile, app}) once they are up.
 */
export function scenarioForFile(onStart) {
  let parts = {};
  before(async () => {
    parts = await startScenario();
    onStart(parts);
  });
  after(() => stopScenario(parts));
}

/** Closes the app, stops the service and removes the profile; each of them may be missing. */
export async function stopScenario({ app, service, profile }) {
  await app?.close();
  await service?.stop();
  await profile?.remove();
}

/** The real service and a plain shell session on it, for tests that drive the page itself. */
export async function startServiceAndShell() {
  const service = await startService();
  try {
    return { service, s: await openShell() };
  } catch (error) {
    await service.stop();
    throw error;
  }
}

export async function stopServiceAndShell({ s, service }) {
  await s?.close();
  await service?.stop();
}
