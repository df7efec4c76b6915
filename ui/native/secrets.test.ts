import { afterEach, describe, expect, it } from 'vitest';
import { setBridgeForTests } from './bridge';
import { deleteSecret, getSecret, setSecret } from './secrets';

afterEach(() => setBridgeForTests());

describe('secrets', () => {
  it('gets, sets and deletes by name through the shell', async () => {
    const store = new Map<string, string>();
    const calls: [string, unknown][] = [];
    setBridgeForTests(async (op, args) => {
      calls.push([op, args]);
      const { name, value } = args as { name: string; value?: string };
      if (op === 'secrets.get') return store.get(name) ?? null;
      if (op === 'secrets.set') store.set(name, value!);
      if (op === 'secrets.delete') store.delete(name);
      return null;
    });
    expect(await getSecret('orvane-app-desktop:token')).toBeNull();
    await setSecret('orvane-app-desktop:token', 'tok');
    expect(await getSecret('orvane-app-desktop:token')).toBe('tok');
    await deleteSecret('orvane-app-desktop:token');
    expect(await getSecret('orvane-app-desktop:token')).toBeNull();
    expect(calls[1]).toEqual(['secrets.set', { name: 'orvane-app-desktop:token', value: 'tok' }]);
  });

  it('rejects with the shell text when the keyring fails', async () => {
    setBridgeForTests(async () => {
      throw new Error('secrets.get: no secret service');
    });
    await expect(getSecret('x')).rejects.toThrow('secrets.get: no secret service');
    await expect(setSecret('x', 'v')).rejects.toThrow('no secret service');
    await expect(deleteSecret('x')).rejects.toThrow('no secret service');
  });
});
