// Saves that must not be lost when the page goes away: the waits still
// pending and the writes still running, across every editor of the page. The
// host asks the page to finish them before it destroys a window or exits, by
// calling window.__MARLUNE__.flushSaves() and awaiting the promise; leaving the
// page (pagehide, beforeunload) starts them too, without waiting. The page tells the
// host whenever it starts or stops holding such saves, so that the host waits for a
// page with edits to write longer than for one without.
import { reportSavesPending } from '../host/native';

export interface FlushableCycle {
  flush(): Promise<void>;
  /** Its flush holds the page a long while (a long body taken in at once): it runs once the others' writes are done. */
  readonly slow?: boolean;
}

const pendingCycles = new Set<FlushableCycle>();
const runningSaves = new Set<Promise<void>>();

let reported = false;
let reportQueued = false;

// Said only when it changes (once as the first edit waits, once when the last write
// ends), looked at after the current task's steps: a wait that ends as its write starts
// is not a change.
function report(): void {
  if (reportQueued) return;
  reportQueued = true;
  queueMicrotask(() => {
    reportQueued = false;
    const pending = hasPendingSaves();
    if (pending === reported) return;
    reported = pending;
    try {
      void reportSavesPending(pending).catch(() => undefined);
    } catch {
      // no host (a unit test's page): nobody waits
    }
  });
}

export function trackPendingCycle(cycle: FlushableCycle): void {
  installFlushHook();
  pendingCycles.add(cycle);
  report();
}

export function untrackPendingCycle(cycle: FlushableCycle): void {
  pendingCycles.delete(cycle);
  report();
}

export function trackSave(save: Promise<void>): void {
  runningSaves.add(save);
  report();
  void save.finally(() => {
    runningSaves.delete(save);
    report();
  });
}

/** Whether any write is still running. */
export function savesRunning(): boolean {
  return runningSaves.size > 0;
}

/** Whether any wait is pending or any write is still running. */
export function hasPendingSaves(): boolean {
  return pendingCycles.size > 0 || runningSaves.size > 0;
}

/** Saves every pending wait now and resolves when all writes have finished, whatever their outcome. */
export async function flushPendingSaves(): Promise<void> {
  // A slow flush can make edits of its own (keys held until the whole was in): their waits
  // are written in the round after it.
  for (let round = 0; round < 3; round++) {
    const cycles = [...pendingCycles];
    pendingCycles.clear();
    report();
    await Promise.allSettled([...cycles.filter((cycle) => !cycle.slow).map((cycle) => cycle.flush()), ...runningSaves]);
    const slow = cycles.filter((cycle) => cycle.slow);
    if (slow.length === 0) return;
    for (const cycle of slow) await cycle.flush().catch(() => undefined);
  }
  await Promise.allSettled([...runningSaves]);
}

let installed = false;

/** Puts `flushSaves` on the host globals and starts pending saves when the page is left. Idempotent. */
export function installFlushHook(): void {
  if (installed || typeof window === 'undefined') return;
  installed = true;
  // Added to the existing object: the host and the bridge keep their own members on it.
  (window.__MARLUNE__ ??= {}).flushSaves = flushPendingSaves;
  const leave = () => {
    if (pendingCycles.size > 0) void flushPendingSaves();
  };
  window.addEventListener('pagehide', leave);
  window.addEventListener('beforeunload', leave);
}

installFlushHook();
