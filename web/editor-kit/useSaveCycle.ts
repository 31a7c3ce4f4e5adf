// The save cycle as a surface uses it: one cycle per document for the life of
// the surface, its status as state, and the title field wired to the title watch.
import { useEffect, useState } from 'react';
import type { Document } from '../documents/types';
import { createSaveCycle, type EditorSnapshot, type SaveCycleOptions } from './saveCycle';
import { useLatest } from './useLatest';
import { useStore } from './store';

export interface UseSaveCycleOptions<D extends Document> extends Omit<SaveCycleOptions<D>, 'title' | 'snapshot' | 'onStatus'> {
  /** The title field's first text. */
  initialTitle: string;
  snapshot: () => EditorSnapshot<D>;
  /** False when the file holds content the editor cannot show: then only a real edit writes it. */
  rewriteAtOpening?: boolean;
}

export function useSaveCycle<D extends Document>(options: UseSaveCycleOptions<D>) {
  const latestRef = useLatest(options);
  const [{ title }, titleStore] = useStore(() => ({ title: options.initialTitle }));
  // Null until the cycle first reports; it starts at the cycle's own status.
  const [reported, setStatus] = useState<string | null>(null);
  // eslint-disable-next-line react-hooks/refs -- the cycle keeps these getters for its saves and calls none while it is made
  const [cycle] = useState(() =>
    createSaveCycle({
      ...options,
      title: () => titleStore.get().title,
      snapshot: () => latestRef.current.snapshot(),
      onStatus: setStatus,
    }),
  );
  const status = reported ?? cycle.status;

  const rewriteAtOpening = options.rewriteAtOpening ?? true;
  useEffect(() => {
    if (rewriteAtOpening) cycle.opened();
  }, [cycle, rewriteAtOpening]);

  const setTitle = (text: string) => {
    titleStore.set({ title: text });
    cycle.titleChanged();
  };

  return { cycle, status, title, setTitle };
}
