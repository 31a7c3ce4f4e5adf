// The name a save or export dialog proposes comes from a title the user typed:
// it must name one file in the proposed folder, never a path into folders that
// do not exist.

// Path separators of either system the files travel between, the other
// characters those systems refuse in a file name, and control characters.
// eslint-disable-next-line no-control-regex -- control characters are among what it refuses
const NOT_IN_A_FILE_NAME = /[\\/<>:"|?*\u0000-\u001f\u007f]+/g;

/**
 * `title` as a single file name: each run of characters a name cannot hold
 * becomes "-", white space at both ends goes; `fallback` when nothing is left.
 */
export function fileNameOf(title: string, fallback = 'Untitled'): string {
  const name = String(title ?? '').replace(NOT_IN_A_FILE_NAME, '-').trim();
  return name === '' ? fallback : name;
}
