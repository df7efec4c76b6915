// Reading the members of service answers that the calls yield: a record member or a list
// member, checked for its shape so that callers never see a value of the wrong kind.
import { isPlainObject } from './value-guards';

/** The named member of an answer when it is a JSON object, else undefined. */
export function recordMember<T>(answer: unknown, member: string): T | undefined {
  const value = isPlainObject(answer) ? answer[member] : undefined;
  return isPlainObject(value) ? (value as T) : undefined;
}

/** The named list member of an answer; an empty list when absent, null or not a list. */
export function listMember<T>(answer: unknown, member: string): T[] {
  const value = isPlainObject(answer) ? answer[member] : undefined;
  return Array.isArray(value) ? (value as T[]) : [];
}
