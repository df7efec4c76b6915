// Percent-encoding of the variable parts of request paths: every UTF-8 byte as %XX
// (upper-case hex) except A-Z a-z 0-9 - _ . ! ~ * ' ( ). Unlike encodeURIComponent it never
// throws: a lone surrogate is encoded as U+FFFD, which is what TextEncoder makes of it.

const KEPT = /^[A-Za-z0-9\-_.!~*'()]$/;
const encoder = new TextEncoder();

export function percentEncode(text: string): string {
  let out = '';
  for (const byte of encoder.encode(text)) {
    const char = String.fromCharCode(byte);
    out += KEPT.test(char) ? char : '%' + byte.toString(16).toUpperCase().padStart(2, '0');
  }
  return out;
}
