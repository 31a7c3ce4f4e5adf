// The Edit menu's commands act on the editor or field that has the keyboard
// focus, and on nothing else. A rich-text editor keeps a selection and a
// history of its own that the page's selection cannot always express (a table
// at the end of a document, the whole document): the focused editor takes a
// command first, and only what no editor takes goes to the focused field.

import type { EditCommand } from './registry';

export type { EditCommand };

const EDIT_COMMAND_EVENT = 'marlune:edit-command';

// Input types whose fields the page's own editing commands work in.
const TEXT_INPUT_TYPES = new Set(['text', 'search', 'url', 'tel', 'email', 'password']);

/** Whether the page's editing commands have something to act on in `element`. */
function isTextField(element: Element): boolean {
  if (element instanceof HTMLTextAreaElement) return true;
  if (element instanceof HTMLInputElement) return TEXT_INPUT_TYPES.has(element.type);
  return element instanceof HTMLElement && element.isContentEditable;
}

/**
 * Runs an Edit command on what has the keyboard focus: the editor that takes
 * it, else the focused text field; with neither, nothing happens.
 */
export function runEditCommand(name: EditCommand, target: Element | null = document.activeElement): void {
  if (!target || target === document.body || !target.isConnected) return;
  const event = new CustomEvent<EditCommand>(EDIT_COMMAND_EVENT, { detail: name, bubbles: true, cancelable: true });
  if (!target.dispatchEvent(event)) return;
  if (!isTextField(target)) return;
  // The engine keeps one undo history for the whole page: its undo would take
  // back the last typing anywhere, such as a title left a moment ago. A step of
  // another field is refused, so the command stays inside the focused one.
  const onlyHere = (input: Event) => {
    const changed = input.target;
    if (!(changed instanceof Node) || (changed !== target && !target.contains(changed))) input.preventDefault();
  };
  document.addEventListener('beforeinput', onlyHere, true);
  try {
    document.execCommand(name);
  } catch {
    // The web view may refuse a command (paste without clipboard access).
  } finally {
    document.removeEventListener('beforeinput', onlyHere, true);
  }
}

/**
 * Lets an editor answer the Edit commands aimed at `element` or inside it;
 * `handle` answers whether it took the command. Answers the function that stops.
 */
export function handleEditCommands(element: HTMLElement, handle: (name: EditCommand) => boolean): () => void {
  const listener = (event: Event) => {
    if (handle((event as CustomEvent<EditCommand>).detail)) event.preventDefault();
  };
  element.addEventListener(EDIT_COMMAND_EVENT, listener);
  return () => element.removeEventListener(EDIT_COMMAND_EVENT, listener);
}
