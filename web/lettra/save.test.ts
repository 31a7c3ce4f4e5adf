import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { LettraDocument } from '../documents/types';

const calls = vi.hoisted(() => ({ texts: [] as string[][], invokes: [] as [string, unknown][] }));
vi.mock('../host/bridge', () => ({
  invoke: async (cmd: string, args: unknown) => {
    calls.invokes.push([cmd, args]);
    return cmd === 'plugin:store|load' ? {} : null;
  },
  invokeText: async (pieces: string[]) => {
    calls.texts.push(pieces);
    return null;
  },
}));

const { escapedTwice } = await import('../editor-kit/documentHtml');
const { lettraSaver, writeRequest } = await import('./save');

// Every character JSON escapes, a pair and a half of one, in the body and beside it.
const BODY = '<p>"quoted" back\\slash \u0000\u001f\n\u2028 é 😀 \ud800 </p><img src="data:image/png;base64,iVBORw0KGgo=">';
const doc = (over: Partial<LettraDocument> = {}): LettraDocument => ({
  id: 'd1',
  kind: 'lettra',
  preset: 'document',
  title: 'Notes "1" \\ 😀',
  updated: 1,
  path: '/home/u/Notes "1".wydoc',
  cloud: false,
  body: BODY,
  meta: { outline: ['a"b'] } as LettraDocument['meta'],
  ...over,
});

// The body's pieces as a surface gives them: one a block.
const pieces = (body: string) => body.split(/(?=<img)/).map(escapedTwice);

beforeEach(() => {
  calls.texts.length = 0;
  calls.invokes.length = 0;
});

describe('writeRequest', () => {
  it('makes the request the ordinary call would make, the file byte for byte', () => {
    for (const d of [doc(), doc({ body: '' }), doc({ meta: {} as LettraDocument['meta'] })]) {
      const request = JSON.parse(writeRequest(d, pieces(d.body as string))!.join(''));
      expect(request).toEqual({ cmd: 'write_text_file', args: { path: d.path, contents: JSON.stringify(d) } });
      expect(request.args.contents).toBe(JSON.stringify(d));
    }
  });

  it('declines a document whose JSON holds the body mark elsewhere, or has no path', () => {
    expect(writeRequest(doc({ title: '\u0000body\u0000' }), pieces(BODY))).toBeNull();
    expect(writeRequest(doc({ path: null }), pieces(BODY))).toBeNull();
  });
});

describe('lettraSaver', () => {
  it('sends the pieces it is given for a large snapshot body, else writes the ordinary way', async () => {
    const d = doc();
    await lettraSaver((body) => (body === BODY ? pieces(body) : null), BODY.length)(d);
    await lettraSaver(() => pieces(BODY), BODY.length + 1)(doc());
    expect(calls.texts).toHaveLength(1);
    expect(JSON.parse(calls.texts[0].join('')).args.contents).toBe(JSON.stringify(d));

    const other = doc({ body: '<p>other</p>' });
    await lettraSaver(() => null, 0)(other);
    expect(calls.texts).toHaveLength(1);
    expect(calls.invokes.filter(([cmd]) => cmd === 'write_text_file')).toEqual([
      ['write_text_file', { path: doc().path, contents: JSON.stringify(doc()) }],
      ['write_text_file', { path: other.path, contents: JSON.stringify(other) }],
    ]);
    // Every save moves the document to the head of the recents.
    expect(calls.invokes.filter(([cmd]) => cmd === 'plugin:store|set')).toHaveLength(3);
  });
});
