import { useCallback, useRef, useState, type ReactNode } from 'react';
import type { Editor } from '@tiptap/core';
import { ChevronDownIcon, ImageIcon, LinkIcon, RuleIcon, TableIcon } from './icons';
import { applyLinkAnswer, chooseImageFile, insertImage, insertRule, insertTable, linkAtSelection } from './insertActions';
import { useDropPosition, useOutsidePress } from './popover';

interface Entry {
  label: string;
  icon: ReactNode;
  run: (editor: Editor) => void;
  /** Asks with a modal prompt, which stops the page from drawing while it is open. */
  modal?: boolean;
}

const ICON = { size: 16, className: 'tb-drop-icon' };
const LIST_WIDTH = () => 200;

// The button and entries keep the ordinary mouse press (unlike ToolbarButton):
// each action gives the focus back to the editor, whose selection survives.
const entries: Entry[] = [
  { label: 'Image…', icon: <ImageIcon {...ICON} />, run: (editor) => chooseImageFile((url) => insertImage(editor, url)) },
  { label: 'Table (3×3)', icon: <TableIcon {...ICON} />, run: (editor) => insertTable(editor) },
  { label: 'Horizontal rule', icon: <RuleIcon {...ICON} />, run: (editor) => insertRule(editor) },
  {
    label: 'Link…',
    icon: <LinkIcon {...ICON} />,
    modal: true,
    run: (editor) => {
      const answer = window.prompt('Link URL', linkAtSelection(editor) ?? 'https://');
      if (!editor.isDestroyed) applyLinkAnswer(editor, answer);
    },
  },
];

// The engine draws nothing while a modal prompt is open. A frame is drawn right
// after its animation-frame callbacks, so a task queued from one runs once the
// frame without the list has been drawn.
const afterNextFrame = (then: () => void) => requestAnimationFrame(() => setTimeout(then, 0));

export function InsertMenu({ editor }: { editor: Editor | null }) {
  const [open, setOpen] = useState(false);
  const wrap = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const close = useCallback(() => setOpen(false), []);
  useOutsidePress(open, wrap, close);
  const position = useDropPosition(open, button, 4, LIST_WIDTH);

  const choose = (entry: Entry) => {
    setOpen(false);
    const act = () => {
      if (!editor || editor.isDestroyed) return;
      try {
        entry.run(editor);
      } catch (err) {
        console.error(err);
      }
    };
    // A prompt opened at once would stand over the list it was chosen from.
    if (entry.modal) afterNextFrame(act);
    else act();
  };

  return (
    <div className="tb-menu-wrap" ref={wrap}>
      <button
        ref={button}
        type="button"
        className={open ? 'tb-btn tb-menu-btn is-active' : 'tb-btn tb-menu-btn'}
        title="Insert"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        <span className="tb-btn-label">Insert</span>
        <ChevronDownIcon />
      </button>
      {open && position && (
        <div className="tb-drop tb-drop-wide" role="menu" style={position}>
          {entries.map((entry) => (
            <button key={entry.label} type="button" role="menuitem" className="tb-drop-item" onClick={() => choose(entry)}>
              {entry.icon} {entry.label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
