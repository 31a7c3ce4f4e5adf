// An export written to a file the user picks. Every producer of export text is
// synchronous and leaves its source untouched (markdown, plainText, sheetExports,
// deckExports).
import { writeTextFile, pickSaveTarget } from '../host/native';

/** Asks where to write `name`.`ext`, then writes `text` there; false when the dialog was cancelled. */
export async function exportToFile(name: string, ext: string, label: string, text: string): Promise<boolean> {
  const path = await pickSaveTarget(name, ext, label);
  if (path === null) return false;
  await writeTextFile(path, text);
  return true;
}
