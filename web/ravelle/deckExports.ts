// What the editor's Present actions hand on: the outline file and the Lettra
// document made from a deck. These belong with the documents subsystem's other
// exports; they live here only until that subsystem carries them, and then this
// file re-exports them from there.
import { newDocumentId, pickSaveTarget, writeTextFile, type DeckBody, type Document } from '../documents';

const texts = (deck: DeckBody, i: number) =>
  deck.slides[i].elements.map((el) => el.text).filter((t): t is string => typeof t === 'string' && t !== '');

export function slidesToOutline(deck: DeckBody): string {
  return deck.slides.map((_, i) => [`# Slide ${i + 1}`, ...texts(deck, i)].join('\n')).join('\n\n') + '\n';
}

const escapeHtml = (s: string) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

export function slidesToHtml(deck: DeckBody): string {
  return deck.slides
    .map((_, i) => {
      const [head, ...rest] = texts(deck, i);
      return (
        `<h2>${escapeHtml(head ?? `Slide ${i + 1}`)}</h2>` +
        rest.map((t) => `<p>${escapeHtml(t).replace(/\n/g, '<br>')}</p>`).join('')
      );
    })
    .join('');
}

export async function exportToFile(name: string, ext: string, label: string, text: string): Promise<boolean> {
  const path = await pickSaveTarget(name, ext, label);
  if (path === null) return false;
  await writeTextFile(path, text);
  return true;
}

export function newLettraDocument(title: string, body: string): Document {
  return { id: newDocumentId(), kind: 'lettra', preset: 'document', title, updated: Date.now(), path: null, cloud: false, body, meta: {} };
}
