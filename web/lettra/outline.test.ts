import { afterAll, describe, expect, it } from 'vitest';
import { Editor } from '@tiptap/core';
import { lettraExtensions } from './extensions';
import { buildOutline, isSceneHeading } from './outline';

const editor = new Editor({ extensions: lettraExtensions() });
afterAll(() => editor.destroy());

const outline = (html: string, preset: string) => {
  editor.commands.setContent(html);
  return buildOutline(editor, preset);
};

describe('scene headings', () => {
  it.each([
    ['INT. KITCHEN', true],
    ['ext: street', true],
    ['I/E. CAR', true],
    ['INT./EXT. PORCH', true],
    ['int/ext yard', true],
    ['EXT\tNIGHT', true],
    ['   INT. PADDED  ', true],
    ['Interior', false],
    ['EXTRA', false],
    ['INT', false],
    ['INT-KITCHEN', false],
    ['INTO. the woods', false],
    ['   ', false],
  ])('%j is a scene: %s', (text, scene) => {
    expect(isSceneHeading(text)).toBe(scene);
  });
});

describe('buildOutline', () => {
  it('lists headings of every level with their positions, nested ones too', () => {
    expect(
      outline('<h1>One</h1><p>text</p><h2></h2><blockquote><h3>Quoted</h3></blockquote><ul><li><h2>Listed</h2></li></ul>', 'document'),
    ).toEqual([
      { label: 'One', pos: 0, level: 1 },
      { label: 'Untitled', pos: 11, level: 2 },
      { label: 'Quoted', pos: 14, level: 3 },
      { label: 'Listed', pos: 29, level: 2 },
    ]);
    expect([0, 11, 14, 29].map((pos) => editor.state.doc.nodeAt(pos)?.type.name)).toEqual(Array(4).fill('heading'));
  });

  it('puts each entry just before its block', () => {
    const entries = outline('<p>intro</p><h2>Two</h2><p>x</p><h3>Three</h3>', 'novel');
    for (const entry of entries) expect(editor.state.doc.nodeAt(entry.pos)?.textContent).toBe(entry.label);
  });

  it('lists the scene paragraphs of a screenplay, trimmed, and no headings', () => {
    expect(
      outline('<h1>INT. HEADING</h1><p>  INT. KITCHEN – DAY </p><p>Interior shot</p><p><strong>ext: street</strong></p><p>EXTRA</p>', 'screenplay'),
    ).toEqual([
      { label: 'INT. KITCHEN – DAY', pos: 14, level: 1 },
      { label: 'ext: street', pos: 49, level: 1 },
    ]);
    expect(editor.state.doc.nodeAt(49)?.textContent).toBe('ext: street');
  });

  it('an unknown preset outlines headings', () => {
    expect(outline('<h2>A</h2><p>INT. B</p>', 'poster')).toEqual([{ label: 'A', pos: 0, level: 2 }]);
  });
});
