// The one row of formatting controls of the rich-text editors (documents and
// single notes). It follows the editor's selection after every transaction;
// the size, spacing and colour controls keep only the value last chosen.
import { memo, useCallback, useEffect, useReducer, useState, type ReactNode } from 'react';
import type { Editor } from '@tiptap/core';
import { FontPicker } from './fonts/FontPicker';
import { defaultTextColour, fontSizes, highlightColours, lineSpacings } from './textStyles';
import { toolbarCommands as run, toolbarState, type Alignment, type ParagraphStyle, type ToolbarState } from './toolbarState';
import {
  AlignCenterIcon,
  AlignLeftIcon,
  AlignRightIcon,
  BoldIcon,
  BulletListIcon,
  CheckListIcon,
  CodeIcon,
  HighlightIcon,
  ItalicIcon,
  JustifyIcon,
  NumberedListIcon,
  QuoteIcon,
  RedoIcon,
  StrikeIcon,
  TextColourIcon,
  UnderlineIcon,
  UndoIcon,
} from './toolbar/icons';
import { InsertMenu } from './toolbar/InsertMenu';
import { ToolbarButton, ToolbarSeparator } from './toolbar/ToolbarButton';
import './DocToolbar.css';

const NOTHING: ToolbarState = {
  bold: false,
  italic: false,
  underline: false,
  strike: false,
  align: null,
  bulletList: false,
  orderedList: false,
  taskList: false,
  blockquote: false,
  codeBlock: false,
  paragraphStyle: 'body',
  fontFamily: '',
};

const PARAGRAPH_STYLES: readonly [ParagraphStyle, string][] = [
  ['body', 'Body'],
  ['h1', 'Heading 1'],
  ['h2', 'Heading 2'],
  ['h3', 'Heading 3'],
];

const ALIGN_BUTTONS: readonly [Alignment, string, ReactNode][] = [
  ['left', 'Align left', <AlignLeftIcon key="l" />],
  ['center', 'Align centre', <AlignCenterIcon key="c" />],
  ['right', 'Align right', <AlignRightIcon key="r" />],
  ['justify', 'Justify', <JustifyIcon key="j" />],
];

const MemoFontPicker = memo(FontPicker);
const cancelPress = (event: { preventDefault: () => void }) => event.preventDefault();

/** Re-renders on every editor transaction (selection moves included). */
function useEditorTransactions(editor: Editor | null) {
  const [, tick] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    if (!editor) return undefined;
    editor.on('transaction', tick);
    return () => {
      editor.off('transaction', tick);
    };
  }, [editor]);
}

export function DocToolbar({ editor }: { editor: Editor | null }) {
  useEditorTransactions(editor);
  const [size, setSize] = useState('');
  const [spacing, setSpacing] = useState('');
  const [colour, setColour] = useState<string>(defaultTextColour);
  const state = editor && !editor.isDestroyed ? toolbarState(editor) : NOTHING;
  const onFont = useCallback((family: string) => run.fontFamily(editor, family), [editor]);

  return (
    <div className="toolbar ribbon" role="toolbar" aria-label="Formatting">
      <ToolbarButton title="Undo (Ctrl+Z)" on={() => run.undo(editor)}>
        <UndoIcon />
      </ToolbarButton>
      <ToolbarButton title="Redo (Ctrl+Y)" on={() => run.redo(editor)}>
        <RedoIcon />
      </ToolbarButton>
      <ToolbarSeparator />
      <select
        className="tb-sel"
        title="Paragraph style"
        value={state.paragraphStyle}
        onChange={(event) => run.paragraphStyle(editor, event.target.value as ParagraphStyle)}
      >
        {PARAGRAPH_STYLES.map(([value, label]) => (
          <option key={value} value={value}>
            {label}
          </option>
        ))}
      </select>
      <MemoFontPicker value={state.fontFamily} onChange={onFont} />
      <select
        className="tb-sel tb-size"
        title="Font size"
        value={size}
        onChange={(event) => {
          setSize(event.target.value);
          run.fontSize(editor, event.target.value);
        }}
      >
        <option value="" disabled>
          Size
        </option>
        {fontSizes.map((s) => (
          <option key={s} value={s}>
            {s.replace('px', '')}
          </option>
        ))}
      </select>
      <ToolbarSeparator />
      <ToolbarButton title="Bold (Ctrl+B)" active={state.bold} on={() => run.bold(editor)}>
        <BoldIcon />
      </ToolbarButton>
      <ToolbarButton title="Italic (Ctrl+I)" active={state.italic} on={() => run.italic(editor)}>
        <ItalicIcon />
      </ToolbarButton>
      <ToolbarButton title="Underline (Ctrl+U)" active={state.underline} on={() => run.underline(editor)}>
        <UnderlineIcon />
      </ToolbarButton>
      <ToolbarButton title="Strikethrough" active={state.strike} on={() => run.strike(editor)}>
        <StrikeIcon />
      </ToolbarButton>
      <label className="tb-color" title="Text colour">
        <TextColourIcon />
        <input
          type="color"
          aria-label="Text colour"
          value={colour}
          onChange={(event) => {
            setColour(event.target.value);
            run.textColour(editor, event.target.value);
          }}
        />
      </label>
      <span className="tb-swatches" title="Highlight">
        <HighlightIcon size={16} className="tb-hl-icon" />
        {highlightColours.map((c) => (
          <button
            key={c}
            type="button"
            className="tb-swatch"
            aria-label={`Highlight ${c}`}
            style={{ background: c }}
            onMouseDown={cancelPress}
            onClick={() => run.highlight(editor, c)}
          />
        ))}
        <button
          type="button"
          className="tb-swatch tb-swatch-clear"
          title="Clear highlight"
          aria-label="Clear highlight"
          onMouseDown={cancelPress}
          onClick={() => run.clearHighlight(editor)}
        >
          ✕
        </button>
      </span>
      <ToolbarSeparator />
      {ALIGN_BUTTONS.map(([alignment, title, icon]) => (
        <ToolbarButton key={alignment} title={title} active={state.align === alignment} on={() => run.align(editor, alignment)}>
          {icon}
        </ToolbarButton>
      ))}
      <ToolbarSeparator />
      <ToolbarButton title="Bullet list" active={state.bulletList} on={() => run.bulletList(editor)}>
        <BulletListIcon />
      </ToolbarButton>
      <ToolbarButton title="Numbered list" active={state.orderedList} on={() => run.orderedList(editor)}>
        <NumberedListIcon />
      </ToolbarButton>
      <ToolbarButton title="Check list" active={state.taskList} on={() => run.taskList(editor)}>
        <CheckListIcon />
      </ToolbarButton>
      <ToolbarButton title="Quote" active={state.blockquote} on={() => run.blockquote(editor)}>
        <QuoteIcon />
      </ToolbarButton>
      <ToolbarButton title="Code block" active={state.codeBlock} on={() => run.codeBlock(editor)}>
        <CodeIcon />
      </ToolbarButton>
      <ToolbarSeparator />
      <select
        className="tb-sel tb-lh"
        title="Line spacing"
        value={spacing}
        onChange={(event) => {
          setSpacing(event.target.value);
          run.lineHeight(editor, event.target.value);
        }}
      >
        <option value="" disabled>
          Spacing
        </option>
        {lineSpacings.map((s) => (
          <option key={s.label} value={s.value}>
            {s.label}
          </option>
        ))}
      </select>
      <ToolbarSeparator />
      <InsertMenu editor={editor} />
    </div>
  );
}
