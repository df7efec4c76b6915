// Reads straight from the service under test, to compare what the window shows with what
// the service answers.
import { servicePort } from './service.mjs';

export const serviceBase = `http://127.0.0.1:${servicePort}`;

/** GET path from the service as JSON; token, when given, is sent as the bearer token. */
export async function serviceGet(path, token) {
  const response = await fetch(serviceBase + path, {
    headers: token ? { authorization: `Bearer ${token}` } : {},
    signal: AbortSignal.timeout(10000),
  });
  if (!response.ok) throw new Error(`GET ${path}: ${response.status}`);
  return response.json();
}

/** The quotes of the service for symbols now, by symbol. */
export async function serviceQuotes(symbols) {
  const { quotes } = await serviceGet(`/api/quote/batch?symbols=${symbols.map(encodeURIComponent).join(',')}`);
  return Object.fromEntries(quotes.map((q) => [q.symbol, q]));
}

/** en-US dollars as the interface writes an amount: 2 decimals from 100 up, else up to 4. */
export const dollars = (value) =>
  new Intl.NumberFormat('en-US', {
    style: 'currency',
    currency: 'USD',
    minimumFractionDigits: 2,
    maximumFractionDigits: Math.abs(value) >= 100 ? 2 : 4,
  }).format(value);

/** Sends method path with a JSON body to the service; the status and the parsed answer. */
export async function serviceSend(method, path, body, token) {
  const response = await fetch(serviceBase + path, {
    method,
    headers: { 'content-type': 'application/json', ...(token ? { authorization: `Bearer ${token}` } : {}) },
    body: JSON.stringify(body),
    signal: AbortSignal.timeout(10000),
  });
  return { status: response.status, body: await response.json().catch(() => null) };
}
