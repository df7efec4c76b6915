// Type tests for values that come from outside (JSON answers, stored JSON, props), shared
// by the service client and the presentation kit.

/** A JSON object: not null, not a list. */
export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** A number that is neither NaN nor infinite. */
export function isFiniteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

/**
 * Sets an own member, whatever its name: plain assignment of "__proto__" would replace the
 * object's prototype instead, losing the member and polluting the object.
 */
export function setOwnMember(target: Record<string, unknown>, name: string, value: unknown): void {
  Object.defineProperty(target, name, { value, enumerable: true, writable: true, configurable: true });
}
