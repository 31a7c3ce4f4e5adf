// The Edit menu's commands. A rich-text editor keeps a selection of its own that
// the page's selection cannot always express (a table at the end of a document,
// the whole document): the focused editor takes a command first, and only what
// no editor takes goes to the page.

export type EditCommand = 'undo' | 'redo' | 'cut' | 'copy' | 'paste' | 'selectAll';

const EDIT_COMMAND_EVENT = 'marlune:edit-command';

/** Runs an Edit command on what has the keyboard focus. */
export function runEditCommand(name: EditCommand, target: Element | null = document.activeElement): void {
  const event = new CustomEvent<EditCommand>(EDIT_COMMAND_EVENT, { detail: name, bubbles: true, cancelable: true });
  if (target && !target.dispatchEvent(event)) return;
  try {
    document.execCommand(name);
  } catch {
    // The web view may refuse a command (paste without clipboard access).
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
