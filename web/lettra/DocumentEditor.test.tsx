import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { Editor } from '@tiptap/core';
import type { Document, LettraDocument } from '../documents/types';
import { runEditCommand } from '../actions/editCommands';
import { DocumentEditor } from './DocumentEditor';

const writes: Document[] = [];
vi.mock('../documents/model', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../documents/model')>()),
  saveDocument: vi.fn(async (doc: Document) => {
    writes.push(structuredClone(doc));
  }),
}));
vi.mock('../host/native', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../host/native')>()),
  pickSaveTarget: vi.fn(async () => '/home/u/Pelmora Marlune/Plan.wydoc'),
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
    body: '<h1>Plan</h1><p>two words</p>',
    meta: {},
    ...over,
  };
}

function open(doc: Document, onBack = vi.fn()) {
  const view = render(<DocumentEditor doc={doc} onBack={onBack} onOpenDoc={vi.fn()} />);
  const editorOf = () => {
    const element = view.container.querySelector('.ProseMirror');
    if (!element) throw new Error('the editor is not mounted (a test that timed out goes on after its cleanup)');
    return (element as unknown as { editor: Editor }).editor;
  };
  return { ...view, editorOf, onBack };
}

const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const statusText = () => screen.getByRole('status').textContent;

beforeEach(() => {
  writes.length = 0;
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('DocumentEditor', () => {
  it('rewrites a saved document 600 ms after opening, with its body unchanged', async () => {
    const doc = lettraDoc();
    open(doc);
    expect(statusText()).toBe('Editing…');
    expect(screen.getByText('3 words')).toBeTruthy();
    await wait(600);
    expect(statusText()).toBe('Saved · Plan.wydoc');
    expect(writes).toHaveLength(1);
    expect(writes[0]).toMatchObject({ title: 'Plan', body: '<h1>Plan</h1><p>two words</p>', meta: {} });
    expect(writes[0].updated).toBeGreaterThan(1);
    // The save made the next document; the one the tab handed in is as it was.
    expect(doc.updated).toBe(1);
  });

  it('rewrites a document after opening with its body as another program spelt it', async () => {
    const body = '<p><b>bold</b> and <i>slanted</i></p>';
    open(lettraDoc({ body }));
    await wait(600);
    expect(writes.map((d) => d.body)).toEqual([body]);
  });

  it('writes a burst of typing once and counts again only when the status changes', async () => {
    const { editorOf } = open(lettraDoc({ body: '<p>a</p>' }));
    await wait(600);
    writes.length = 0;
    for (const word of [' b', ' c', ' d']) {
      act(() => {
        editorOf().commands.insertContent(word);
      });
      await wait(300);
    }
    expect(writes).toHaveLength(0);
    expect(screen.getByText('2 words')).toBeTruthy();
    await wait(300);
    expect(writes.map((d) => d.body)).toEqual(['<p>a b c d</p>']);
    expect(screen.getByText('4 words')).toBeTruthy();
  });

  it('Back right after an edit writes it before leaving', async () => {
    const { editorOf, onBack } = open(lettraDoc({ body: '<p>x</p>' }));
    act(() => {
      editorOf().commands.insertContent('y');
    });
    fireEvent.click(screen.getByTitle('Back'));
    await wait(0);
    expect(writes.map((d) => d.body)).toEqual(['<p>xy</p>']);
    expect(onBack).toHaveBeenCalledTimes(1);
    await wait(1000);
    expect(writes).toHaveLength(1);
  });

  it('a wait still pending when the tab closes saves the last content', async () => {
    const { editorOf, unmount } = open(lettraDoc({ body: '<p>x</p>' }));
    act(() => {
      editorOf().commands.insertContent('z');
    });
    unmount();
    await wait(600);
    expect(writes.map((d) => d.body)).toEqual(['<p>xz</p>']);
  });

  it('"Save to…" gives a new document its path', async () => {
    const doc = lettraDoc({ path: null, title: '', body: '' });
    open(doc);
    expect(screen.getByLabelText<HTMLInputElement>('Title').value).toBe('Untitled document');
    await wait(600);
    expect(statusText()).toBe('Not saved — choose a location');
    fireEvent.change(screen.getByLabelText('Title'), { target: { value: 'Plan' } });
    fireEvent.click(screen.getByText('Save to…'));
    await wait(0);
    expect(writes[0]).toMatchObject({ title: 'Plan', path: '/home/u/Pelmora Marlune/Plan.wydoc', body: '<p></p>' });
    expect(statusText()).toBe('Saved · Plan.wydoc');
  });

  it.each([
    ['no preset', { preset: null }, 'page', '16px'],
    ['the novel preset', { preset: 'novel' }, 'page novel', '18px'],
    ['an unknown preset', { preset: 'poster' }, 'page', '16px'],
  ])('with %s shows the matching page', (_name, over, className, fontSize) => {
    const { container } = open(lettraDoc(over));
    const page = container.querySelector<HTMLElement>('.ed-scroll > div')!;
    expect(page.className).toBe(className);
    expect(page.style.fontSize).toBe(fontSize);
    expect(page.children).toHaveLength(1);
  });

  it.each([
    ['an object', { not: 'html' }],
    ['a number', 7],
    ['a list', ['<p>x</p>']],
  ])('a body that is %s is not written over at opening, only after a real edit', async (_what, body) => {
    const doc = lettraDoc({ body: body as unknown as string });
    const { editorOf } = open(doc);
    await wait(2000);
    expect(statusText()).toBe('Saved');
    expect(writes).toHaveLength(0);
    expect(doc.body).toEqual(body);
    act(() => {
      editorOf().commands.insertContent('new');
    });
    await wait(600);
    expect(writes.map((d) => d.body)).toEqual(['<p>new</p>']);
  });

  it('the Edit menu\'s Select all takes a table at the end, and Cut then removes it too', () => {
    const table = '<table><tbody><tr><th><p>h</p></th></tr><tr><td><p>c</p></td></tr></tbody></table>';
    const { editorOf } = open(lettraDoc({ body: `<p>before</p>${table}` }));
    const editor = editorOf();
    act(() => {
      editor.commands.focus('start');
    });
    act(() => runEditCommand('selectAll', editor.view.dom));
    const { from, to } = editor.state.selection;
    expect([from, to]).toEqual([0, editor.state.doc.content.size]);
    const copied = new Map<string, string>();
    const clipboardData = { clearData: () => copied.clear(), setData: (t: string, v: string) => void copied.set(t, v), getData: () => '' };
    act(() => void fireEvent.cut(editor.view.dom, { clipboardData }));
    expect(copied.get('text/html')).toContain('<table');
    expect(editor.getHTML()).toBe('<p></p>');
  });

  it('a body that is not text opens as an empty paragraph with the placeholder', () => {
    const { container, editorOf } = open(lettraDoc({ body: { not: 'html' } as unknown as string }));
    expect(editorOf().getHTML()).toBe('<p></p>');
    expect(container.querySelector('p')!.getAttribute('data-placeholder')).toBe('Start writing…');
    expect(screen.getByText('0 words')).toBeTruthy();
    expect(screen.getByText('~1 page')).toBeTruthy();
  });
});
