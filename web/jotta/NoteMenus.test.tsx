import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { Document, NoteDocument } from '../documents/types';
import { NoteEditor } from './NoteEditor';

const mocks = vi.hoisted(() => ({
  exports: [] as Array<[string, string, string, string]>,
  answer: (): Promise<boolean> => Promise.resolve(true),
}));
vi.mock('../documents/model', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../documents/model')>()),
  saveDocument: vi.fn(async () => undefined),
}));
vi.mock('../documents/exports', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../documents/exports')>()),
  exportToFile: vi.fn((name: string, ext: string, label: string, text: string) => {
    mocks.exports.push([name, ext, label, text]);
    return mocks.answer();
  }),
}));

const note = (): NoteDocument => ({
  id: 'd1', kind: 'note', preset: null, title: 'Ideas', updated: 1, path: null, cloud: false, body: '<h2>Ideas</h2><p>a &amp; <em>b</em></p>',
});

function open() {
  const onOpenDoc = vi.fn();
  render(<NoteEditor doc={note()} onBack={vi.fn()} onOpenDoc={onOpenDoc} />);
  fireEvent.change(screen.getByLabelText('Title'), { target: { value: '' } });
  return onOpenDoc;
}

const choose = (menu: string, item: string) => {
  fireEvent.click(screen.getByText(menu));
  fireEvent.click(screen.getByText(item));
};

afterEach(() => {
  cleanup();
  mocks.exports.length = 0;
  mocks.answer = () => Promise.resolve(true);
});

describe('the note editor menus', () => {
  it.each([
    ['Markdown (.md)', ['note', 'md', 'Markdown', '## Ideas\n\na & *b*\n']],
    ['Plain text (.txt)', ['note', 'txt', 'Text', 'Ideas\na & b\n']],
  ])('%s with the title field empty', async (item, call) => {
    open();
    choose('Export ▾', item);
    await waitFor(() => expect(mocks.exports).toEqual([call]), { timeout: 10_000 });
  });

  it('tells of a failed write in its status', async () => {
    open();
    // The title edit's save comes first; its status would replace the message.
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe('Not saved — choose a location'), { timeout: 10_000 });
    mocks.answer = () => Promise.reject('No space left on device (os error 28)');
    choose('Export ▾', 'Markdown (.md)');
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe("Couldn't export. No space left on device (os error 28)"), {
      timeout: 10_000,
    });
  });

  it.each([
    ['Lettra (document)', { kind: 'lettra', preset: 'document', title: 'Note', body: '<h2>Ideas</h2><p>a &amp; <em>b</em></p>' }],
    ['Ravelle (headings → slides)', { kind: 'ravelle', preset: 'presentation', title: 'Note', body: { slides: [{ id: 'sx0', elements: [{ text: 'Ideas' }, { text: 'a & b' }] }] } }],
  ])('sends to %s as a new unsaved document titled "Note"', (item, made) => {
    const onOpenDoc = open();
    choose('Send to ▾', item);
    expect(onOpenDoc).toHaveBeenCalledTimes(1);
    const doc = onOpenDoc.mock.calls[0][0] as Document;
    expect(doc).toMatchObject({ ...made, path: null, cloud: false });
    expect(doc.id).not.toBe('d1');
  });
});
