// A long body opens a run of blocks at a time (here every body, a block a run):
// while the rest comes in, nothing that reads or saves the document sees only part.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { createDocument, type Editor } from '@tiptap/core';
import type { LettraDocument } from '../documents/types';
import { splitTopLevelBlocks } from '../editor-kit/htmlBlocks';
import { flushPendingSaves } from '../editor-kit/pendingSaves';
import { whole } from '../editor-kit/wholeDocument';
import { runEditCommand } from '../actions/editCommands';
import { DocumentEditor } from './DocumentEditor';

const files = vi.hoisted(() => [] as string[]);
vi.mock('../host/bridge', () => ({
  invoke: async (cmd: string, args: { contents?: string }) => {
    if (cmd === 'plugin:store|load') return {};
    if (cmd === 'plugin:dialog|save') return '/home/u/Plan.md';
    if (typeof args?.contents === 'string') files.push(args.contents);
    return null;
  },
  invokeText: async (pieces: string[]) => {
    files.push(JSON.parse(pieces.join('')).args.contents);
    return null;
  },
}));
vi.mock('../editor-kit/openInRuns', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../editor-kit/openInRuns')>()),
  openingRuns: (html: string) => splitTopLevelBlocks(html, 1),
}));

// Spelt as another program would, so that the editor's own HTML differs from it.
const BODY = '<h1>Title</h1><p><b>one</b></p><ul><li>two</li></ul><p>three</p><table><tr><td>four</td></tr></table><p>five</p>';
const DOC: LettraDocument = {
  id: 'd1', kind: 'lettra', preset: 'document', title: 'Plan', updated: 1,
  path: '/home/u/Plan.wydoc', cloud: false, body: BODY, meta: {},
};

const frames = () => act(() => vi.advanceTimersByTimeAsync(50));
const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

function open() {
  const view = render(<DocumentEditor doc={{ ...DOC }} onBack={vi.fn()} onOpenDoc={vi.fn()} />);
  const editor = () => (view.container.querySelector('.ProseMirror') as unknown as { editor: Editor }).editor;
  return { view, editor };
}

beforeEach(() => {
  // The editor's own press handler asks where the press was; jsdom lays nothing out.
  document.elementFromPoint = () => null;
  files.length = 0;
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame', 'Date'] });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('DocumentEditor opening a body in runs', () => {
  it('shows the first block at once and the whole after, with nothing to undo and the file as read', async () => {
    const { editor } = open();
    expect(editor().state.doc.childCount).toBe(1);
    await frames();
    const whole = createDocument(BODY, editor().schema);
    expect(editor().state.doc.eq(whole)).toBe(true);
    expect(editor().can().undo()).toBe(false);
    await wait(600);
    expect(files).toHaveLength(1);
    expect(JSON.parse(files[0]).body).toBe(BODY);
  });

  it('saves the body as read while it still comes in', async () => {
    const { editor } = open();
    // The save at opening, flushed before the runs' first turn.
    await act(() => flushPendingSaves());
    expect(editor().state.doc.childCount).toBe(1);
    expect(JSON.parse(files[0]).body).toBe(BODY);
    await frames();
    expect(editor().state.doc.childCount).toBe(createDocument(BODY, editor().schema).childCount);
  });

  it('saves the whole body, the edit with it, when an edit came before the rest, without taking the rest in', async () => {
    const { editor } = open();
    act(() => {
      editor().commands.setTextSelection(2);
      editor().commands.insertContent('x');
    });
    expect(editor().state.doc.childCount).toBe(1);
    // The flush the host asks for before a window closes, while the rest has not come.
    await act(() => flushPendingSaves());
    const saved = JSON.parse(files.at(-1)!).body as string;
    expect(editor().state.doc.childCount).toBe(1);
    // The part in as the editor writes it, the rest as read.
    expect(saved).toBe('<h1>Txitle</h1>' + BODY.slice('<h1>Title</h1>'.length));
    await frames();
    expect(createDocument(saved, editor().schema).eq(editor().state.doc)).toBe(true);
    // The edit is what undo takes back; the blocks stay.
    act(() => void editor().commands.undo());
    expect(editor().getHTML()).not.toContain('Txitle');
    expect(editor().getHTML()).toContain('five');
  });

  it.each([
    ['untouched, the cursor goes to the end as it would have', false, true],
    ['used meanwhile, the cursor stays', true, false],
  ])('once whole and %s', async (_name, used, atEnd) => {
    const { editor } = open();
    if (used) {
      window.dispatchEvent(new MouseEvent('mousedown'));
      window.dispatchEvent(new MouseEvent('mouseup'));
    }
    await wait(1100);
    expect(editor().state.doc.eq(createDocument(BODY, editor().schema))).toBe(true);
    const end = editor().state.doc.content.size;
    expect(editor().state.selection.from >= end - 2).toBe(atEnd);
  });

  it('takes nothing in while keys or buttons move, and all of it once they have been still a second', async () => {
    const { editor } = open();
    const whole = () => editor().state.doc.eq(createDocument(BODY, editor().schema));
    const key = (type: string) => window.dispatchEvent(new KeyboardEvent(type, { key: 'x' }));
    for (let i = 0; i < 5; i++) {
      key('keydown');
      key('keyup');
      await wait(400);
    }
    expect(editor().state.doc.childCount).toBe(1);
    await wait(700);
    expect(whole()).toBe(true);
  });

  it('waits while a button is held, and not for ever when its release went elsewhere', async () => {
    const { editor } = open();
    window.dispatchEvent(new MouseEvent('mousedown', { buttons: 1 }));
    await wait(3000);
    expect(editor().state.doc.childCount).toBe(1);
    window.dispatchEvent(new MouseEvent('mousemove', { buttons: 1 }));
    await wait(3000);
    expect(editor().state.doc.childCount).toBe(1);
    // No release came, but a move with no button says it is up.
    window.dispatchEvent(new MouseEvent('mousemove', { buttons: 0 }));
    await wait(1100);
    expect(editor().state.doc.childCount).toBeGreaterThan(1);
  });

  it.each([
    ['a reader of the whole', (e: Editor) => void whole(e).getText()],
    ['a copy of a selection to the end of what is in', (e: Editor) => {
      e.commands.setTextSelection({ from: 1, to: e.state.doc.content.size - 1 });
      e.view.dom.dispatchEvent(new Event('copy', { bubbles: true }));
    }],
  ])('takes in the rest before %s reads the document whole', (_name, read) => {
    const { editor } = open();
    expect(editor().state.doc.childCount).toBe(1);
    act(() => read(editor()));
    expect(editor().state.doc.eq(createDocument(BODY, editor().schema))).toBe(true);
  });

  it('reads only what is in through the editor itself, and nothing of a key that is not select all or a copy within what is in', () => {
    const { editor } = open();
    // Ctrl+Q where an AZERTY layout has it: at the A key's place, and no select all.
    act(() => void editor().view.dom.dispatchEvent(new KeyboardEvent('keydown', { key: 'q', code: 'KeyA', keyCode: 81, ctrlKey: true, bubbles: true })));
    act(() => {
      editor().commands.setTextSelection({ from: 1, to: 3 });
      editor().view.dom.dispatchEvent(new Event('copy', { bubbles: true }));
    });
    expect(editor().getText()).not.toContain('five');
    expect(whole(editor()).getHTML()).toContain('five');
  });

  describe('an export while the rest comes in', () => {
    const exportMarkdown = () => {
      fireEvent.click(screen.getByText('Export ▾'));
      fireEvent.click(screen.getByText('Markdown (.md)'));
    };

    it('waits for the whole, brought in batches, and writes all of it', async () => {
      const { editor } = open();
      exportMarkdown();
      expect(editor().state.doc.childCount).toBe(1);
      for (let i = 0; i < 3; i++) await frames();
      expect(editor().state.doc.eq(createDocument(BODY, editor().schema))).toBe(true);
      const markdown = files.find((text) => text.startsWith('# Title'));
      expect(markdown).toContain('five');
    });

    it('writes nothing when the editor goes before the whole is in', async () => {
      open();
      exportMarkdown();
      cleanup();
      await frames();
      expect(files.some((text) => text.startsWith('# Title'))).toBe(false);
    });
  });

  describe('select all while the rest comes in', () => {
    const keyDown = (e: Editor, key: string, init: KeyboardEventInit = {}) =>
      act(() => void e.view.dom.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init })));
    const selectAll = (e: Editor) => keyDown(e, 'a', { keyCode: 65, ctrlKey: true });
    const isWhole = (e: Editor) => e.state.doc.eq(createDocument(BODY, e.schema));
    const allSelected = (e: Editor) => e.state.selection.from <= 1 && e.state.selection.to >= e.state.doc.content.size - 1;

    it.each([
      ['Ctrl+A', selectAll],
      // A Cyrillic layout: the key gives "ф". This engine tells the A key by its code alone; others by its key code.
      ['Ctrl+A on a layout without Latin letters, by its code', (e: Editor) => keyDown(e, 'ф', { code: 'KeyA', keyCode: 0, ctrlKey: true })],
      ['Ctrl+A on a layout without Latin letters, by its key code', (e: Editor) => keyDown(e, 'ф', { keyCode: 65, ctrlKey: true })],
      ["the menu's Select all", (e: Editor) => act(() => runEditCommand('selectAll', e.view.dom))],
    ])('%s brings the rest in batches without waiting for keys to be still, then selects the whole', async (_name, press) => {
      const { editor } = open();
      press(editor());
      expect(editor().state.doc.childCount).toBe(1);
      expect(editor().view.dom.getAttribute('aria-busy')).toBe('true');
      // Keys go on; the rest still comes.
      for (let i = 0; i < 3; i++) {
        window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Shift' }));
        await frames();
      }
      expect(isWhole(editor())).toBe(true);
      expect(allSelected(editor())).toBe(true);
      expect(editor().view.dom.hasAttribute('aria-busy')).toBe(false);
    });

    it.each([
      ['typed text replaces the whole', ['N', 'E', 'W'], '<p>NEW</p>'],
      ['Backspace empties it, and what follows is typed in', ['Backspace', 'x'], '<p>x</p>'],
      ['Enter splits where the whole was', ['a', 'Enter', 'b'], '<p>a</p><p>b</p>'],
    ])('keys made meanwhile wait and then act on the whole: %s', async (_name, keys, html) => {
      const { editor } = open();
      selectAll(editor());
      for (const key of keys) keyDown(editor(), key);
      expect(editor().state.doc.childCount).toBe(1);
      await frames();
      await frames();
      expect(editor().getHTML()).toBe(html);
      await act(() => flushPendingSaves());
      expect(JSON.parse(files.at(-1)!).body).toBe(html);
    });

    it('keys held when the page is asked to finish its saves are made on the whole, then written', async () => {
      const { editor } = open();
      selectAll(editor());
      for (const key of ['N', 'E', 'W']) keyDown(editor(), key);
      expect(editor().state.doc.childCount).toBe(1);
      // The host's flush before the window or the program goes, before any frame came.
      await act(() => flushPendingSaves());
      expect(editor().getHTML()).toBe('<p>NEW</p>');
      expect(JSON.parse(files.at(-1)!).body).toBe('<p>NEW</p>');
    });

    it('a shortcut meanwhile takes the rest in at once and acts on the whole', () => {
      const { editor } = open();
      selectAll(editor());
      keyDown(editor(), 'x');
      keyDown(editor(), 'b', { ctrlKey: true });
      // The held x replaced the whole, then Ctrl+B went on to the editor's keymap.
      expect(editor().getHTML()).toBe('<p>x</p>');
      expect(editor().state.storedMarks?.map((m) => m.type.name)).toEqual(['bold']);
    });

    it('a press meanwhile takes the rest in first, so that it lands in the whole selected', () => {
      const { editor } = open();
      selectAll(editor());
      act(() => void window.dispatchEvent(new MouseEvent('mousedown', { buttons: 1 })));
      expect(isWhole(editor())).toBe(true);
      expect(allSelected(editor())).toBe(true);
    });

    const pressIn = (target: Element, init: MouseEventInit = {}) =>
      act(() => {
        target.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, buttons: 1, ...init }));
        target.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, ...init }));
      });

    it('a press in the text with no key held drops the request: nothing is taken in at once, nor selected', async () => {
      const { editor } = open();
      selectAll(editor());
      pressIn(editor().view.dom.firstElementChild!);
      expect(editor().state.doc.childCount).toBe(1);
      expect(editor().view.dom.hasAttribute('aria-busy')).toBe(false);
      // The rest comes as before the request: once keys and buttons have been still a second.
      await frames();
      expect(editor().state.doc.childCount).toBe(1);
      await wait(1100);
      expect(isWhole(editor())).toBe(true);
      expect(allSelected(editor())).toBe(false);
    });

    it('a press in the text after keys were held takes the rest in first, and the keys act on the whole', () => {
      const { editor } = open();
      selectAll(editor());
      keyDown(editor(), 'N');
      pressIn(editor().view.dom.firstElementChild!);
      expect(editor().getHTML()).toBe('<p>N</p>');
    });

    it('a press on a scroll bar leaves the request waiting', async () => {
      const { editor, view } = open();
      const scroller = view.container.appendChild(document.createElement('div'));
      Object.defineProperty(scroller, 'clientWidth', { value: 100 });
      Object.defineProperty(scroller, 'clientHeight', { value: 300 });
      selectAll(editor());
      pressIn(scroller, { clientX: 105, clientY: 20 });
      expect(editor().state.doc.childCount).toBe(1);
      expect(editor().view.dom.getAttribute('aria-busy')).toBe('true');
      for (let i = 0; i < 3; i++) await frames();
      expect(allSelected(editor()) && isWhole(editor())).toBe(true);
    });
  });
});
