import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Editor } from '@tiptap/core';
import type { DirectoryEntry } from '../host/native';
import { NotesHome } from './NotesHome';
import type { NotesServices } from './session';

const FOLDER = '/p/Notes';

function servicesWith(notes: Record<string, object>) {
  const files = new Map(Object.entries(notes).map(([name, n]) => [`${FOLDER}/${name}.wynote`, JSON.stringify(n)]));
  const services: NotesServices = {
    defaultDocumentsDir: async () => '/p',
    listDirectory: async () =>
      [...files.keys()].map(
        (path): DirectoryEntry => ({ name: path.slice(FOLDER.length + 1), path, is_dir: false, size: 1, modified: 1, kind: 'note' }),
      ),
    readTextFile: async (path) => files.get(path) ?? '',
    writeTextFile: vi.fn(async (path: string, text: string) => {
      files.set(path, text);
      return null;
    }),
    newId: () => 'dn',
    now: () => Date.now(),
    confirm: () => true,
  };
  return { files, services };
}

async function setup(notes: Record<string, object>) {
  const world = servicesWith(notes);
  const onSetTheme = vi.fn();
  let view!: ReturnType<typeof render>;
  await act(async () => {
    view = render(<NotesHome theme="dark" onSetTheme={onSetTheme} services={world.services} />);
  });
  const editor = () => (view.container.querySelector('.nw-edit .ProseMirror') as unknown as { editor: Editor }).editor;
  const rows = () => [...view.container.querySelectorAll('.nw-item')].map((r) => r.querySelector('.nw-item-t')!.textContent);
  return { ...world, view, editor, rows, onSetTheme };
}

// jsdom lays nothing out: give the list a height so its rows come into view.
beforeAll(() => {
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(800);
  vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockReturnValue(74);
});
afterAll(() => {
  vi.restoreAllMocks();
});
afterEach(cleanup);

describe('NotesHome', () => {
  it('shows the empty folder with its two empty texts', async () => {
    await setup({});
    expect(screen.getByText('No notes yet. Create one with + New note.')).toBeTruthy();
    expect(screen.getByText('Pick a note or make a new one.')).toBeTruthy();
  });

  it('lists the notes, opens the newest without an edit, and narrows by search', async () => {
    const now = Date.now();
    const t = await setup({
      a: { id: 'a', title: 'Groceries', body: '<p>milk &amp; bread</p>', updated: now - 90_000 },
      b: { id: 'b', title: '', body: '<p>loose thought</p>', updated: now },
    });
    // An empty title lists under the file name.
    expect(t.rows()).toEqual(['b', 'Groceries']);
    expect(t.view.container.querySelector('.nw-item.is-on .nw-item-t')!.textContent).toBe('b');
    expect(screen.getByText('milk & bread')).toBeTruthy();
    expect(screen.getByText('2m ago')).toBeTruthy();
    expect(t.editor().getHTML()).toBe('<p>loose thought</p>');
    expect(screen.getByRole('status').textContent).toBe('');
    fireEvent.change(screen.getByLabelText('Search notes'), { target: { value: 'BREAD' } });
    expect(t.rows()).toEqual(['Groceries']);
    fireEvent.change(screen.getByLabelText('Search notes'), { target: { value: 'zzz' } });
    expect(screen.getByText('No notes match your search.')).toBeTruthy();
    // The current note stays in the main pane while its row is hidden.
    expect(t.editor().getHTML()).toBe('<p>loose thought</p>');
  });

  it.each([
    ['Highlight', '<p><mark data-color="#fff7a8" style="background-color: #fff7a8; color: inherit">word</mark></p>'],
    ['Checklist', '<ul><li><p>word</p></li></ul>'],
    ['Heading', '<h2>word</h2>'],
    ['Bold', '<p><strong>word</strong></p>'],
  ])('%s formats the selection', async (tip, html) => {
    const t = await setup({ a: { id: 'a', title: 'A', body: '<p>word</p>', updated: 1 } });
    act(() => {
      t.editor().commands.selectAll();
    });
    fireEvent.click(screen.getByTitle(tip));
    expect(t.editor().getHTML()).toBe(html);
    expect(screen.getByRole('status').textContent).toBe('Editing…');
    if (tip === 'Checklist') {
      act(() => {
        t.editor().commands.setTextSelection(4);
      });
      fireEvent.click(screen.getByTitle(tip));
      expect(t.editor().getHTML()).toBe('<p>word</p>');
    }
  });

  it('keeps what the inline editor does not offer when the note is typed into', async () => {
    const styled =
      '<p style="text-align: center; line-height: 1.7"><u>under</u> <span style="color: #ff3217; font-family: Lora; font-size: 18px">red</span></p>' +
      '<img src="data:image/png;base64,AA==">' +
      '<table style="min-width: 25px"><colgroup><col style="min-width: 25px"></colgroup><tbody><tr><td colspan="1" rowspan="1"><p>cell</p></td></tr></tbody></table>' +
      '<ul data-type="taskList"><li data-checked="false" data-type="taskItem"><label><input type="checkbox"><span></span></label><div><p>task</p></div></li></ul>';
    const t = await setup({ a: { id: 'a', title: 'A', body: `<p>x</p>${styled}`, updated: 1 } });
    act(() => {
      t.editor().chain().setTextSelection(2).insertContent('y').run();
    });
    await vi.waitFor(() => expect(JSON.parse(t.files.get(`${FOLDER}/a.wynote`)!).body).toBe(`<p>xy</p>${styled}`), { timeout: 5000 });
  });

  it('writes the body back as read when only the title changes', async () => {
    const body = '<p><b>bold</b> <font color="red">old</font></p><h4>deep</h4>';
    const t = await setup({ a: { id: 'a', title: 'A', body, updated: 1 } });
    fireEvent.change(screen.getByLabelText('Title'), { target: { value: 'B' } });
    await vi.waitFor(() => expect(JSON.parse(t.files.get(`${FOLDER}/a.wynote`)!)).toMatchObject({ title: 'B', body }), { timeout: 5000 });
  });

  it('puts only the rows in view into the page', async () => {
    const many = Object.fromEntries(
      Array.from({ length: 400 }, (_, i) => [`n${i}`, { id: `n${i}`, title: `Note ${i}`, body: '<p>x</p>', updated: 1000 + i }]),
    );
    const t = await setup(many);
    const drawn = t.rows().length;
    expect(drawn).toBeGreaterThan(5);
    expect(drawn).toBeLessThan(60);
    expect(t.rows()[0]).toBe('Note 399');
    fireEvent.change(screen.getByLabelText('Search notes'), { target: { value: 'note 12' } });
    expect(t.rows()).toEqual(['Note 129', 'Note 128', 'Note 127', 'Note 126', 'Note 125', 'Note 124', 'Note 123', 'Note 122', 'Note 121', 'Note 120', 'Note 12']);
  });

  it('toggles the theme', async () => {
    const t = await setup({});
    fireEvent.click(screen.getByTitle('Toggle theme'));
    expect(t.onSetTheme).toHaveBeenCalledWith('light');
  });
});
