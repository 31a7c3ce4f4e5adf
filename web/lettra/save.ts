// Writing a Lettra document. The file is the document's JSON, sent to the host
// inside a request's JSON, so its body is escaped twice on the way; a body with a
// large picture in it made every save escape megabytes twice. Here the request
// is put together from the body's blocks already escaped twice, each kept from
// save to save, so a save escapes only what an edit touched and the rest of the
// document's members.
import { addSavedToRecents, saveDocument } from '../documents/model';
import type { Document } from '../documents/types';
import { invokeText } from '../host/bridge';

// Stands for the body while the rest of the document is made into JSON.
const BODY_MARK = '\u0000body\u0000';

const escaped = (text: string) => JSON.stringify(text).slice(1, -1);

/**
 * The pieces of the request that writes `doc` to its path, whose joined text is
 * JSON.stringify({cmd: 'write_text_file', args: {path, contents: JSON.stringify(doc)}})
 * once parsed, given the pieces of its body escaped twice; null when the
 * document's JSON cannot be cut around its body.
 */
export function writeRequest(doc: Document, escapedBody: readonly string[]): string[] | null {
  if (typeof doc.body !== 'string' || !doc.path) return null;
  const file = JSON.stringify({ ...doc, body: BODY_MARK });
  const mark = JSON.stringify(BODY_MARK);
  const at = file.indexOf(mark);
  if (at < 0 || file.indexOf(mark, at + 1) >= 0) return null;
  return [
    `{"cmd":"write_text_file","args":{"path":${JSON.stringify(doc.path)},"contents":"`,
    escaped(file.slice(0, at + 1)),
    ...escapedBody,
    escaped(file.slice(at + mark.length - 1)),
    '"}}',
  ];
}

// Below this many units a body is escaped on each save: that costs less than keeping it.
export const KEPT_FROM = 1 << 20;

/**
 * The save service of a Lettra surface: a large body that the surface's last
 * snapshot gave is written through writeRequest with the pieces escapedBodyOf
 * answers for it; any other body the ordinary way.
 */
export function lettraSaver(escapedBodyOf: (body: string) => readonly string[] | null, keptFrom = KEPT_FROM) {
  return async (doc: Document): Promise<void> => {
    const pieces = typeof doc.body === 'string' && doc.body.length >= keptFrom ? escapedBodyOf(doc.body) : null;
    const request = pieces && writeRequest(doc, pieces);
    if (!request || !doc.path) return saveDocument(doc);
    await invokeText<null>(request);
    await addSavedToRecents(doc);
  };
}
