import { beforeEach, describe, expect, it, vi } from 'vitest';
import { answerWith, requests } from '../testing/fake-http';
import { resetFakes } from '../testing/reset';
import { fetchSparks } from './spark';

vi.mock('../native/http', () => import('../testing/fake-http'));
vi.mock('../native/secrets', () => import('../testing/fake-secrets'));

const paths = () => requests.map((r) => decodeURIComponent(new URL(r.url).pathname + new URL(r.url).search));

beforeEach(resetFakes);

describe('fetchSparks', () => {
  it('asks once per hundred distinct symbols and none for an empty list', async () => {
    answerWith({ status: 200, body: { spark: {} } });
    await fetchSparks([]);
    expect(requests).toHaveLength(0);
    const symbols = Array.from({ length: 230 }, (_, i) => `S${i}`);
    await fetchSparks([...symbols, 'S0']);
    expect(paths().map((p) => p.split(',').length)).toEqual([100, 100, 30]);
    expect(paths()[0]).toMatch(/^\/api\/spark\?symbols=S0,S1,.*,S99&range=1d$/);
  });

  it('encodes symbols and keeps the commas between them plain', async () => {
    answerWith({ status: 200, body: { spark: {} } });
    await fetchSparks(['^GSPC', 'CL=F']);
    expect(requests[0].url).toContain('/api/spark?symbols=%5EGSPC,CL%3DF&range=1d');
  });

  it('keeps well-formed entries by upper-cased symbol and the points with a time and a close', async () => {
    answerWith({
      status: 200,
      body: {
        spark: {
          aapl: { previousClose: 100, points: [{ t: 1, c: 101 }, { t: 2, c: null }, { t: 3 }, { t: 4, c: 99 }] },
          MSFT: { points: [] },
          BAD: { previousClose: 1 },
          WORSE: 'nope',
        },
      },
    });
    expect(await fetchSparks(['AAPL', 'MSFT', 'BAD', 'WORSE'])).toEqual(
      new Map([
        [
          'AAPL',
          {
            previousClose: 100,
            points: [
              { t: 1, c: 101 },
              { t: 4, c: 99 },
            ],
          },
        ],
        ['MSFT', { previousClose: undefined, points: [] }],
      ]),
    );
  });

  it.each([
    ['a failed request', { status: 400, body: { error: 'Too many symbols' } }],
    ['an answer without the member', { status: 200, body: {} }],
    ['an answer of another shape', { status: 200, body: { spark: [] } }],
  ])('yields nothing for %s', async (_, answer) => {
    answerWith(answer);
    expect((await fetchSparks(['AAPL'])).size).toBe(0);
  });
});
