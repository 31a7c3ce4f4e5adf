import { afterEach, describe, expect, it } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { Editor } from '@tiptap/core';
import type { LettraMeta } from '../documents/types';
import { lettraExtensions } from './extensions';
import { buildOutline } from './outline';
import { OutlinePanel, SidePanel } from './OutlinePanel';

const editors: Editor[] = [];
afterEach(() => {
  cleanup();
  while (editors.length) {
    const editor = editors.pop()!;
    editor.options.element.remove();
    editor.destroy();
  }
});

function editorWith(html: string) {
  const element = document.body.appendChild(document.createElement('div'));
  const editor = new Editor({ element, extensions: lettraExtensions(), content: html });
  editors.push(editor);
  return editor;
}

/** The panel over a live record, as the editor holds it; `changes` sees every record handed up. */
function panel(preset: string, html = '<p></p>', meta: LettraMeta = {}) {
  const editor = editorWith(html);
  const changes: LettraMeta[] = [];
  function Host() {
    const [record, setRecord] = useState(meta);
    return (
      <OutlinePanel
        preset={preset}
        editor={editor}
        outline={buildOutline(editor, preset)}
        meta={record}
        onMetaChange={(next) => {
          changes.push(next);
          setRecord(next);
        }}
      />
    );
  }
  const view = render(<Host />);
  return { ...view, editor, changes, last: () => changes[changes.length - 1] };
}

const headings = (container: HTMLElement) => [...container.querySelectorAll('.op-h')].map((h) => h.textContent);

describe('OutlinePanel', () => {
  it.each([
    ['novel', ['Manuscript', 'Characters', 'Story notes'], 'Headings appear here as you write.'],
    ['screenplay', ['Scenes'], 'Scene headings appear here (INT. / EXT. …)'],
    ['document', ['Outline'], 'Headings appear here as you write.'],
    ['poster', ['Outline'], 'Headings appear here as you write.'],
  ])('a %s with no entries', (preset, sections, empty) => {
    const { container } = panel(preset);
    expect(headings(container)).toEqual(sections);
    expect(container.querySelector('.op-empty')!.textContent).toBe(empty);
  });

  it('numbers its rows and indents them by level', () => {
    const { container } = panel('document', '<h1>One</h1><h2></h2><h3>Three</h3>');
    const rows = [...container.querySelectorAll<HTMLButtonElement>('.op-item')];
    expect(rows.map((r) => r.textContent)).toEqual(['1One', '2Untitled', '3Three']);
    expect(rows.map((r) => r.style.paddingLeft)).toEqual(['8px', '20px', '32px']);
    expect(rows.map((r) => r.title)).toEqual(['One', 'Untitled', 'Three']);
  });

  it('a click on a row puts the cursor at the start of its block and focuses the editor', async () => {
    const { editor } = panel('document', '<h1>One</h1><p>text</p><h2>Two</h2>');
    editor.commands.setTextSelection(3);
    const row = screen.getByTitle('Two');
    row.focus();
    fireEvent.click(row);
    expect(editor.state.selection.from).toBe(12);
    expect(editor.state.doc.resolve(editor.state.selection.from).parent.textContent).toBe('Two');
    await waitFor(() => expect(document.activeElement).toBe(editor.view.dom), { timeout: 10_000 });
  });
});

describe('SidePanel', () => {
  it('keeps its rows while typing moves the headings, and a row still goes to its heading', () => {
    const editor = editorWith('<h1>One</h1><p>text</p><h2>Two</h2>');
    const { container } = render(<SidePanel preset="document" editor={editor} meta={{}} onMetaChange={() => {}} />);
    const before = [...container.querySelectorAll('.op-item')];
    act(() => void editor.chain().setTextSelection(8).insertContent('more words ').run());
    const after = [...container.querySelectorAll('.op-item')];
    expect(after.map((r) => r.textContent)).toEqual(['1One', '2Two']);
    expect(after.every((row, i) => row === before[i])).toBe(true);
    fireEvent.click(screen.getByTitle('Two'));
    expect(editor.state.doc.resolve(editor.state.selection.from).parent.textContent).toBe('Two');
    act(() => void editor.chain().setTextSelection(3).insertContent('!').run());
    expect([...container.querySelectorAll('.op-item')].map((r) => r.textContent)).toEqual(['1On!e', '2Two']);
  });
});

describe('the novel lists', () => {
  const field = (placeholder: string) => screen.getByPlaceholderText<HTMLInputElement>(placeholder);
  const enter = (input: HTMLElement, text: string) => {
    fireEvent.change(input, { target: { value: text } });
    fireEvent.keyDown(input, { key: 'Enter' });
  };

  it('adds a trimmed name with empty notes on Enter and clears the field', () => {
    const { last } = panel('novel');
    enter(field('Add a character'), '  Mara Vell ');
    expect(last().characters).toEqual([{ id: expect.stringMatching(/^n[0-9a-z]{1,7}$/), name: 'Mara Vell', text: '' }]);
    expect(field('Add a character').value).toBe('');
    expect(screen.getByTitle('Mara Vell').textContent).toBe('Mara Vell');
  });

  it('adds nothing for a blank field and keeps its text', () => {
    const { changes } = panel('novel');
    enter(field('Add a character'), '   ');
    fireEvent.click(screen.getAllByText('+')[0]);
    expect(changes).toEqual([]);
    expect(field('Add a character').value).toBe('   ');
  });

  it('"+" adds a story note, which has no notes field', () => {
    const { last, container } = panel('novel');
    fireEvent.change(field('Add a note or plot point'), { target: { value: 'The letter arrives' } });
    fireEvent.click(screen.getAllByText('+')[1]);
    expect(last().notes).toEqual([{ id: expect.any(String), name: 'The letter arrives', text: '' }]);
    fireEvent.click(screen.getByTitle('The letter arrives'));
    expect(container.querySelector('.op-note')).toBeNull();
  });

  it('a character opens its notes, another click closes them, and edits reach the record', () => {
    const meta = {
      characters: [
        { id: 'n1', name: 'Mara', text: 'tall' },
        { id: 'n2', name: 'Ivo', text: '' },
      ],
      goal: 'keep me',
    } as unknown as LettraMeta;
    const { container, last } = panel('novel', '<p></p>', meta);
    fireEvent.click(screen.getByTitle('Mara'));
    expect(screen.getByPlaceholderText<HTMLTextAreaElement>('Notes…').value).toBe('tall');
    fireEvent.click(screen.getByTitle('Ivo'));
    expect(container.querySelectorAll('.op-note')).toHaveLength(1);
    fireEvent.change(screen.getByPlaceholderText('Notes…'), { target: { value: 'quiet' } });
    expect(last()).toEqual({
      characters: [
        { id: 'n1', name: 'Mara', text: 'tall' },
        { id: 'n2', name: 'Ivo', text: 'quiet' },
      ],
      goal: 'keep me',
    });
    fireEvent.click(screen.getByTitle('Ivo'));
    expect(container.querySelector('.op-note')).toBeNull();
  });

  it('removing the open character removes it and its notes at once', () => {
    const meta: LettraMeta = {
      characters: [
        { id: 'n1', name: 'Mara', text: 'tall' },
        { id: 'n2', name: 'Ivo', text: 'quiet' },
      ],
      notes: [{ id: 'n3', name: 'plot', text: '' }],
    };
    const { container, last } = panel('novel', '<p></p>', meta);
    fireEvent.click(screen.getByTitle('Mara'));
    fireEvent.click(screen.getByLabelText('Remove Mara'));
    expect(last()).toEqual({ characters: [{ id: 'n2', name: 'Ivo', text: 'quiet' }], notes: [{ id: 'n3', name: 'plot', text: '' }] });
    expect(container.querySelector('.op-note')).toBeNull();
    expect(screen.queryByTitle('Mara')).toBeNull();
  });
});
