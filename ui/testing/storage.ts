// Makes the test DOM's localStorage refuse writes, as a full or unavailable storage does.
import { vi } from 'vitest';

export function refuseStorageWrites(): void {
  vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
    throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
  });
}
