// Helpers for tests that drive a real editor in jsdom.
import type { Editor } from '@tiptap/core';

/** Types text one character at a time through the editor's input handling, so input rules fire. */
export function typeText(editor: Editor, text: string): void {
  const { view } = editor;
  for (const ch of text) {
    if (ch === '\n') {
      pressKey(editor, 'Enter');
      continue;
    }
    const { from, to } = view.state.selection;
    const insert = () => view.state.tr.insertText(ch, from, to);
    const handled = view.someProp('handleTextInput', (f) => f(view, from, to, ch, insert));
    if (!handled) view.dispatch(insert());
  }
}

/** Presses one key (as ProseMirror names it: "Tab", "Shift-Tab", "Enter") through the view's key handling. */
export function pressKey(editor: Editor, key: string): boolean {
  const parts = key.split('-');
  const name = parts.pop()!;
  const event = new KeyboardEvent('keydown', {
    key: name,
    shiftKey: parts.includes('Shift'),
    ctrlKey: parts.includes('Ctrl') || parts.includes('Mod'),
    bubbles: true,
    cancelable: true,
  });
  return !!editor.view.someProp('handleKeyDown', (f) => f(editor.view, event));
}

/** Pastes plain text or HTML as the view's clipboard handling would (jsdom has no ClipboardEvent). */
export function paste(editor: Editor, content: { text?: string; html?: string }): void {
  const event = Object.assign(new Event('paste', { cancelable: true }), { clipboardData: null }) as unknown as ClipboardEvent;
  if (content.html !== undefined) editor.view.pasteHTML(content.html, event);
  else editor.view.pasteText(content.text ?? '', event);
}
