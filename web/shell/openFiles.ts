// One file, one tab, across the windows. Each window has a page of its own, and two
// pages holding one file would each save their copy over the other's; so the host keeps
// which file every window's tabs show, and a file that a tab shows anywhere is brought
// forward there instead of being opened a second time.
import type { Document } from '../documents/types';
import { claimOpenFile, setOpenFiles, type ShownTab } from '../host/native';
import { isDocumentSurface, type Tab } from './tabSurface';

export interface OpenFileServices {
  claim(path: string, tab: string): Promise<ShownTab | null>;
  publish(tabs: string[], paths: string[]): Promise<unknown>;
}

const hostServices: OpenFileServices = { claim: claimOpenFile, publish: setOpenFiles };

/** The path a document was read from or saved to, or null when it has none. */
export function pathOf(doc: Document): string | null {
  const path: unknown = (doc as { path?: unknown }).path;
  return typeof path === 'string' && path !== '' ? path : null;
}

export class OpenFiles {
  // Files taken for tabs that are not in the strip yet, by the tab's id.
  private readonly pending = new Map<string, string>();
  // What the host holds for this window as last said; it holds nothing for a new page.
  private sent = JSON.stringify([[], []]);

  constructor(
    private readonly tabs: () => readonly Tab[],
    private readonly services: OpenFileServices = hostServices,
  ) {}

  /**
   * True when a tab of this window or another shows the file: the host has brought it
   * forward. Otherwise the file is now held for the tab `tabId` until `settle`. A host
   * that cannot answer lets the file open here, as it always did.
   */
  async alreadyShown(path: string, tabId: string): Promise<boolean> {
    this.pending.set(tabId, path);
    // The host's list now holds the claim too: the next publish says it all again.
    this.sent = '';
    let shown: ShownTab | null = null;
    try {
      shown = await this.services.claim(path, tabId);
    } catch {
      // no registry to ask
    }
    if (shown) this.pending.delete(tabId);
    return shown !== null;
  }

  /** The open for `tabId` is over, whether a tab holds the file now or not. */
  settle(tabId: string): void {
    this.pending.delete(tabId);
    this.sent = '';
  }

  /** Tells the host what the tabs show, when that changed since it was last told. */
  publish(): void {
    const tabs: string[] = [];
    const paths: string[] = [];
    for (const tab of this.tabs()) {
      if (!isDocumentSurface(tab.surface)) continue;
      const path = pathOf(tab.surface.doc);
      if (!path) continue;
      tabs.push(tab.id);
      paths.push(path);
    }
    for (const [tab, path] of this.pending) {
      if (tabs.includes(tab)) continue;
      tabs.push(tab);
      paths.push(path);
    }
    const text = JSON.stringify([tabs, paths]);
    if (text === this.sent) return;
    this.sent = text;
    this.services.publish(tabs, paths).catch(() => {
      if (this.sent === text) this.sent = '';
    });
  }
}
