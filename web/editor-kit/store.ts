// A surface's working state in one place. A key or click often runs several steps in
// one handler (commit an edit, then move), each reading what the one before wrote: they
// read and write here, and React draws from the same values.
import { useState, useSyncExternalStore } from 'react';

export interface Store<T> {
  /** The state as the last write left it, not as last drawn. */
  get(): T;
  /** Replaces the members given; the editor draws again. */
  set(patch: Partial<T>): void;
}

function createStore<T extends object>(first: T) {
  let state = first;
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    set(patch: Partial<T>) {
      state = { ...state, ...patch };
      for (const listener of listeners) listener();
    },
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
}

/** A store made once from `init`, and its state to draw from. */
export function useStore<T extends object>(init: () => T): readonly [T, Store<T>] {
  const [store] = useState(() => createStore(init()));
  const state = useSyncExternalStore(store.subscribe, store.get, store.get);
  return [state, store];
}
