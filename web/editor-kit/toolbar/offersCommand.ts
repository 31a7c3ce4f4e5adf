import type { Editor } from '@tiptap/core';

// An editor's commands are fixed when it is made; the toolbar asks at every selection change.
const commandNames = new WeakMap<Editor, ReadonlySet<string>>();

/** Whether the editor offers a command (the note editors lack those that make images, tables and task lists). */
export function offersCommand(editor: Editor | null, name: string): boolean {
  if (!editor || editor.isDestroyed) return false;
  let names = commandNames.get(editor);
  if (!names) {
    names = new Set(Object.keys(editor.commands));
    commandNames.set(editor, names);
  }
  return names.has(name);
}
