// The ids the page gives: a document's, and the deck counter's slide and element ids.

/** "d" + up to seven random base-36 digits + the creation time in base 36. */
export function newDocumentId(): string {
  return 'd' + Math.random().toString(36).slice(2, 9) + Date.now().toString(36);
}

// The page-wide deck id counter. Ids already present in a deck opened in this
// page are remembered and skipped, so a new id never repeats one of them.
let deckCounter = 0;
const reservedIds = new Set<string>();

/** A new slide or element id, `make` giving its form around a counter value. */
export function nextDeckId(make: (value: string) => string): string {
  for (;;) {
    const id = make((deckCounter++).toString(36));
    if (!reservedIds.has(id)) return id;
  }
}

/** Remembers every slide and element id of a deck so that new ids avoid them. */
export function reserveDeckIds(body: unknown): void {
  if (!body || typeof body !== 'object') return;
  const slides = (body as { slides?: unknown }).slides;
  if (!Array.isArray(slides)) return;
  for (const slide of slides) {
    if (!slide || typeof slide !== 'object') continue;
    const { id, elements } = slide as { id?: unknown; elements?: unknown };
    if (typeof id === 'string') reservedIds.add(id);
    if (!Array.isArray(elements)) continue;
    for (const element of elements) {
      const elementId = element && typeof element === 'object' ? (element as { id?: unknown }).id : undefined;
      if (typeof elementId === 'string') reservedIds.add(elementId);
    }
  }
}

/** Starts the counter afresh, as a new page would; tests only. */
export function resetDeckIdsForTests(): void {
  deckCounter = 0;
  reservedIds.clear();
}
