// An export written to a file the user picks. Every producer of export text is
// synchronous and leaves its source untouched (markdown, plainText, sheetExports,
// deckExports).
import { writeTextFile, pickSaveTarget } from '../host/native';

/**
 * Asks where to write `name`.`ext`, then writes `text` there; false when the dialog was
 * cancelled. A text still being made (a long document still opening) is waited for once
 * the place is chosen; if it fails, nothing is written.
 */
export async function exportToFile(name: string, ext: string, label: string, text: string | Promise<string>): Promise<boolean> {
  const made = Promise.resolve(text);
  // Not waited for when the dialog is cancelled or fails.
  made.catch(() => undefined);
  const path = await pickSaveTarget(name, ext, label);
  if (path === null) return false;
  await writeTextFile(path, await made);
  return true;
}
