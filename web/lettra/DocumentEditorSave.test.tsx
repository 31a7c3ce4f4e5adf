// A surface's saves through the escaped blocks (every body counts as large here):
// what reaches the file is the document's JSON with the body a save must write.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render } from '@testing-library/react';
import type { Editor } from '@tiptap/core';
import type { LettraDocument } from '../documents/types';
import { DocumentEditor } from './DocumentEditor';

const files = vi.hoisted(() => [] as string[]);
vi.mock('../host/bridge', () => ({
  invoke: async (cmd: string) => (cmd === 'plugin:store|load' ? {} : null),
  invokeText: async (pieces: string[]) => {
    files.push(JSON.parse(pieces.join('')).args.contents);
    return null;
  },
}));
vi.mock('./save', async (importOriginal) => ({ ...(await importOriginal<typeof import('./save')>()), KEPT_FROM: 0 }));

const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

beforeEach(() => {
  files.length = 0;
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('DocumentEditor saving escaped blocks', () => {
  it('writes the body as read until an edit, then the editor\'s HTML, and as read again once taken back', async () => {
    // Spelt as another program would: the editor would respell it.
    const body = '<p><b>bold</b> "quoted" \\ é 😀</p><img src="data:image/png;base64,iVBORw0KGgo="><p>last</p>';
    const doc: LettraDocument = {
      id: 'd1', kind: 'lettra', preset: 'document', title: 'Plan', updated: 1,
      path: '/home/u/Plan.wydoc', cloud: false, body, meta: {},
    };
    const view = render(<DocumentEditor doc={doc} onBack={vi.fn()} onOpenDoc={vi.fn()} />);
    const editor = () => (view.container.querySelector('.ProseMirror') as unknown as { editor: Editor }).editor;
    // The file as read, member for member, but for the time of the save.
    const asSaved = (text: string) => JSON.stringify({ ...doc, updated: JSON.parse(text).updated });
    await wait(600);
    expect(files).toEqual([asSaved(files[0])]);
    expect(JSON.parse(files[0]).body).toBe(body);

    const at = editor().state.doc.content.size - 1;
    act(() => {
      editor().commands.setTextSelection(at);
      editor().commands.insertContent('x');
    });
    await wait(600);
    expect(files).toHaveLength(2);
    expect(files[1]).toBe(JSON.stringify({ ...doc, updated: JSON.parse(files[1]).updated, body: editor().getHTML() }));
    expect(JSON.parse(files[1]).body).toBe(editor().getHTML());
    expect(editor().getHTML()).toContain('lastx');

    act(() => {
      editor().commands.deleteRange({ from: at, to: at + 1 });
    });
    await wait(600);
    expect(JSON.parse(files[2]).body).toBe(body);
  });
});
