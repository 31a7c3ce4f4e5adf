import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { Editor } from '@tiptap/core';
import type { Document, LettraDocument } from '../documents/types';
import { DocumentEditor } from './DocumentEditor';

const mocks = vi.hoisted(() => ({
  writes: [] as Document[],
  exports: [] as Array<[string, string, string, string]>,
  exportAnswer: (): Promise<boolean> => Promise.resolve(true),
}));

vi.mock('../documents/model', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../documents/model')>()),
  saveDocument: vi.fn(async (doc: Document) => {
    mocks.writes.push(structuredClone(doc));
  }),
}));
vi.mock('../documents/exports', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../documents/exports')>()),
  exportToFile: vi.fn((name: string, ext: string, label: string, text: string) => {
    mocks.exports.push([name, ext, label, text]);
    return mocks.exportAnswer();
  }),
}));

function lettraDoc(over: Partial<LettraDocument> = {}): LettraDocument {
  return {
    id: 'd1',
    kind: 'lettra',
    preset: 'document',
    title: 'Plan',
    updated: 1,
    path: '/home/u/Plan.wydoc',
    cloud: false,
    body: '<h1>Plan</h1><p>a <strong>b</strong></p>',
    meta: {},
    ...over,
  };
}

function open(doc: Document) {
  const onOpenDoc = vi.fn();
  const view = render(<DocumentEditor doc={doc} onBack={vi.fn()} onOpenDoc={onOpenDoc} />);
  const editorOf = () => (view.container.querySelector('.ProseMirror') as unknown as { editor: Editor }).editor;
  return { ...view, editorOf, onOpenDoc };
}

const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const statusText = () => screen.getByRole('status').textContent;
const choose = (menu: string, item: string) => {
  fireEvent.click(screen.getByText(menu));
  fireEvent.click(screen.getByText(item));
};
const setTitle = (text: string) => fireEvent.change(screen.getByLabelText('Title'), { target: { value: text } });

beforeEach(() => {
  mocks.writes.length = 0;
  mocks.exports.length = 0;
  mocks.exportAnswer = () => Promise.resolve(true);
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('the export menu', () => {
  it.each([
    ['Markdown (.md)', 'Plan', ['Plan', 'md', 'Markdown', '# Plan\n\na **b**\n']],
    ['Plain text (.txt)', 'Plan', ['Plan', 'txt', 'Text', 'Plan\na b\n']],
    [
      'HTML (.html)',
      'Salt & Pepper <final>',
      [
        'Salt & Pepper <final>',
        'html',
        'HTML',
        '<!doctype html><meta charset="utf-8"><title>Salt &amp; Pepper &lt;final&gt;</title><h1>Plan</h1><p>a <strong>b</strong></p>',
      ],
    ],
    ['HTML (.html)', '', ['document', 'html', 'HTML', '<!doctype html><meta charset="utf-8"><title></title><h1>Plan</h1><p>a <strong>b</strong></p>']],
    ['Markdown (.md)', '', ['document', 'md', 'Markdown', '# Plan\n\na **b**\n']],
  ])('%s with the title %j', async (item, title, call) => {
    open(lettraDoc());
    setTitle(title);
    choose('Export ▾', item);
    await wait(0);
    expect(mocks.exports).toEqual([call]);
  });

  it('exports the HTML as it stands, unsaved edits included', async () => {
    const { editorOf } = open(lettraDoc({ body: '<p>x</p>' }));
    act(() => {
      editorOf().commands.insertContent('y');
    });
    choose('Export ▾', 'Plain text (.txt)');
    await wait(0);
    expect(mocks.exports[0][3]).toBe('xy\n');
  });

  it('tells of a failed write in the status line until the status next changes', async () => {
    const { editorOf } = open(lettraDoc());
    await wait(600);
    expect(statusText()).toBe('Saved · Plan.wydoc');
    mocks.exportAnswer = () => Promise.reject('Permission denied (os error 13)');
    choose('Export ▾', 'Markdown (.md)');
    await wait(0);
    expect(statusText()).toBe("Couldn't export. Permission denied (os error 13)");
    act(() => {
      editorOf().commands.insertContent('z');
    });
    expect(statusText()).toBe('Editing…');
    await wait(600);
    expect(statusText()).toBe('Saved · Plan.wydoc');
  });

  it('says nothing when the dialog is cancelled', async () => {
    open(lettraDoc());
    await wait(600);
    mocks.exportAnswer = () => Promise.resolve(false);
    choose('Export ▾', 'Plain text (.txt)');
    await wait(0);
    expect(statusText()).toBe('Saved · Plan.wydoc');
  });
});

describe('Send to Ravelle', () => {
  it('opens a new unsaved deck of the headings and leaves the document as it was', async () => {
    const doc = lettraDoc({ body: '<h1>Plan</h1><p>first</p><h2>Two</h2>' });
    const { onOpenDoc } = open(doc);
    await wait(600);
    const before = structuredClone(doc);
    setTitle('');
    choose('Send to ▾', 'Ravelle (headings → slides)');
    expect(onOpenDoc).toHaveBeenCalledTimes(1);
    const deck = onOpenDoc.mock.calls[0][0] as Document;
    expect(deck).toMatchObject({ kind: 'ravelle', preset: 'presentation', title: 'Presentation', path: null, cloud: false });
    expect(deck.id).not.toBe(doc.id);
    expect(deck.body).toMatchObject({
      theme: 'clean',
      slides: [
        { id: 'sx0', elements: [{ id: 'x1', text: 'Plan' }, { id: 'x2', text: 'first', y: 32 }] },
        { id: 'sx3', elements: [{ id: 'x4', text: 'Two' }] },
      ],
    });
    expect(doc).toEqual(before);
  });
});

describe('the side panel', () => {
  it.each([
    ['document', null, false],
    ['a missing preset', undefined, false],
    ['novel', 'novel', true],
    ['screenplay', 'screenplay', true],
    ['an unknown preset', 'poster', true],
  ])('with %s starts %s', (_name, preset, shown) => {
    const { container } = open(lettraDoc({ preset: preset as string }));
    expect(!!container.querySelector('.outline-panel')).toBe(shown);
    expect(screen.getByTitle('Outline & notes').classList.contains('is-on')).toBe(shown);
  });

  it('"☰" opens and closes the panel; the outline follows the content', () => {
    const { container, editorOf } = open(lettraDoc({ preset: 'document', body: '<h1>Plan</h1>' }));
    fireEvent.click(screen.getByTitle('Outline & notes'));
    expect(container.querySelector('.op-h')!.textContent).toBe('Outline');
    expect([...container.querySelectorAll('.op-label')].map((e) => e.textContent)).toEqual(['Plan']);
    act(() => {
      editorOf().chain().focus('end').insertContent('<h2>More</h2>').run();
    });
    expect([...container.querySelectorAll('.op-label')].map((e) => e.textContent)).toEqual(['Plan', 'More']);
    fireEvent.click(screen.getByTitle('Outline & notes'));
    expect(container.querySelector('.outline-panel')).toBeNull();
  });

  it('a novel saves its lists in meta, the members it does not know kept', async () => {
    const meta = { notes: [{ id: 'n0', name: 'plot', text: '' }], wordGoal: 80000 } as unknown as LettraDocument['meta'];
    open(lettraDoc({ preset: 'novel', meta }));
    await wait(600);
    mocks.writes.length = 0;
    fireEvent.change(screen.getByPlaceholderText('Add a character'), { target: { value: ' Mara ' } });
    fireEvent.keyDown(screen.getByPlaceholderText('Add a character'), { key: 'Enter' });
    expect(statusText()).toBe('Editing…');
    await wait(600);
    expect(mocks.writes).toHaveLength(1);
    expect(mocks.writes[0].kind === 'lettra' && mocks.writes[0].meta).toEqual({
      notes: [{ id: 'n0', name: 'plot', text: '' }],
      wordGoal: 80000,
      characters: [{ id: expect.stringMatching(/^n/), name: 'Mara', text: '' }],
    });
  });
});
