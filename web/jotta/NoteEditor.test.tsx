import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { Editor } from '@tiptap/core';
import type { Document, NoteDocument } from '../documents/types';
import { NoteEditor } from './NoteEditor';

const writes: Document[] = [];
const dialog = vi.hoisted(() => ({ pick: vi.fn() }));
vi.mock('../documents/model', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../documents/model')>()),
  saveDocument: vi.fn(async (doc: Document) => {
    writes.push(structuredClone(doc));
  }),
}));
vi.mock('../host/native', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../host/native')>()),
  pickSaveTarget: dialog.pick,
}));

const noteDoc = (over: Partial<NoteDocument> = {}): NoteDocument => ({
  id: 'd1',
  kind: 'note',
  preset: null,
  title: 'Ideas',
  updated: 1,
  path: '/home/u/Ideas.wynote',
  cloud: false,
  body: '<p>one</p>',
  ...over,
});

function open(doc: Document, onOpenDoc = vi.fn()) {
  const view = render(<NoteEditor doc={doc} onBack={vi.fn()} onOpenDoc={onOpenDoc} />);
  const editorOf = () => (view.container.querySelector('.ProseMirror') as unknown as { editor: Editor }).editor;
  return { ...view, editorOf };
}

const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

beforeEach(() => {
  writes.length = 0;
  dialog.pick.mockReset();
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('NoteEditor', () => {
  it.each([
    ['an object', { not: 'html' }],
    ['a number', 7],
  ])('a body that is %s is not written over at opening, only after a real edit', async (_what, body) => {
    const doc = noteDoc({ body: body as unknown as string });
    const { editorOf } = open(doc);
    await wait(2000);
    expect(writes).toHaveLength(0);
    expect(doc.body).toEqual(body);
    act(() => {
      editorOf().commands.insertContent('new');
    });
    await wait(600);
    expect(writes.map((d) => d.body)).toEqual(['<p>new</p>']);
  });

  it('opens an empty note as one empty paragraph under "Untitled note", with the badge', async () => {
    const { editorOf, container } = open(noteDoc({ title: '', body: '', path: null }));
    expect(editorOf().getHTML()).toBe('<p></p>');
    expect(container.querySelector('.is-editor-empty')?.getAttribute('data-placeholder')).toBe('Write a note…');
    expect((screen.getByLabelText('Title') as HTMLInputElement).value).toBe('Untitled note');
    expect(screen.getByText('Note').className).toContain('dg-badge');
    expect(container.querySelector('.page.note-doc')?.getAttribute('style')).toBeNull();
    await wait(600);
    expect(screen.getByRole('status').textContent).toBe('Not saved — choose a location');
  });

  it('keeps images, tables, task lists and relative links through opening and editing', async () => {
    const kept =
      '<img src="data:image/png;base64,AA==" alt="dot">' +
      '<table style="min-width: 25px"><colgroup><col style="min-width: 25px"></colgroup><tbody><tr><td colspan="1" rowspan="1"><p>cell</p></td></tr></tbody></table>' +
      '<ul data-type="taskList"><li data-checked="true" data-type="taskItem"><label><input type="checkbox" checked="checked"><span></span></label><div><p>task</p></div></li></ul>';
    const link = '<a target="_blank" rel="noopener noreferrer nofollow" href="docs/intro">intro</a>';
    const doc = noteDoc({ body: `<p>a ${link}</p>${kept}` });
    const { editorOf } = open(doc);
    act(() => {
      editorOf().commands.insertContentAt(2, 'b');
    });
    await wait(600);
    expect(writes.map((d) => d.body)).toEqual([`<p>ab ${link}</p>${kept}`]);
  });

  it('rewrites the file after opening with its body exactly as read, however it is spelt', async () => {
    // As another program may write it: tags the editor spells differently, a table without its column widths.
    const body = '<p><b>bold</b> <a href="docs/intro">intro</a></p><table><tr><td>cell</td></tr></table><h4>deep</h4>';
    const doc = noteDoc({ body });
    const { editorOf } = open(doc);
    await wait(600);
    expect(writes.map((d) => d.body)).toEqual([body]);
    expect(screen.getByRole('status').textContent).toBe('Saved · Ideas.wynote');
    fireEvent.change(screen.getByLabelText('Title'), { target: { value: 'Renamed' } });
    await wait(600);
    expect(writes.at(-1)).toMatchObject({ title: 'Renamed', body });
    act(() => {
      editorOf().commands.insertContentAt(1, '!');
    });
    await wait(600);
    expect(writes.at(-1)!.body).toBe(
      '<p><strong>!bold</strong> <a target="_blank" rel="noopener noreferrer nofollow" href="docs/intro">intro</a></p>' +
        '<table style="min-width: 25px"><colgroup><col style="min-width: 25px"></colgroup><tbody><tr><td colspan="1" rowspan="1"><p>cell</p></td></tr></tbody></table><p>deep</p>',
    );
  });

  it('writes what the toolbar sets and the title, and keeps meta and preset as they are', async () => {
    const doc = noteDoc({ body: '<p>centre me</p>' });
    (doc as unknown as Record<string, unknown>).meta = { kept: 1 };
    const { editorOf } = open(doc);
    act(() => {
      editorOf().commands.selectAll();
    });
    fireEvent.click(screen.getByTitle('Align centre'));
    fireEvent.click(screen.getByTitle('Bold (Ctrl+B)'));
    fireEvent.change(screen.getByLabelText('Title'), { target: { value: '' } });
    await wait(600);
    expect(writes.at(-1)).toMatchObject({
      title: 'Untitled note',
      body: '<p style="text-align: center"><strong>centre me</strong></p>',
      meta: { kept: 1 },
      preset: null,
    });
  });

  it('"Save to…" suggests the title as a note in the save dialog', async () => {
    dialog.pick.mockResolvedValue('/home/u/Pelmora Marlune/Plans.wynote');
    const doc = noteDoc({ title: 'Plans', path: null });
    open(doc);
    await act(async () => {
      fireEvent.click(screen.getByText('Save to…'));
    });
    expect(dialog.pick).toHaveBeenCalledWith('Plans', 'wynote', 'Note');
    expect(writes.at(-1)).toMatchObject({ path: '/home/u/Pelmora Marlune/Plans.wynote', title: 'Plans' });
    expect(screen.getByRole('status').textContent).toBe('Saved · Plans.wynote');
  });

  it.each([
    ['Lettra (document)', { kind: 'lettra', title: 'Note', body: '<h2>Trip</h2><p>tent</p><p>stove</p>', path: null }],
    ['Ravelle (headings → slides)', { kind: 'ravelle', title: 'Note', path: null }],
  ])('"%s" opens a new unsaved document and leaves the note alone', async (item, expected) => {
    const onOpenDoc = vi.fn();
    const doc = noteDoc({ title: '', body: '<h2>Trip</h2><p>tent</p><p>stove</p>' });
    open(doc, onOpenDoc);
    fireEvent.change(screen.getByLabelText('Title'), { target: { value: '' } });
    fireEvent.click(screen.getByText('Send to ▾'));
    fireEvent.click(screen.getByText(item));
    expect(onOpenDoc).toHaveBeenCalledTimes(1);
    const sent = onOpenDoc.mock.calls[0][0];
    expect(sent).toMatchObject(expected);
    if (sent.kind === 'ravelle') {
      expect(sent.body.slides).toHaveLength(1);
      expect(JSON.stringify(sent.body.slides[0])).toContain('Trip');
    }
    expect(doc.body).toBe('<h2>Trip</h2><p>tent</p><p>stove</p>');
  });
});
