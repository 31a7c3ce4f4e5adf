// What the benchmark code expects of a page, made from what the JavaScriptCore host gives
// (JSC has a console of its own, which prints nowhere without an inspector).
declare const print: (...parts: unknown[]) => void;
declare const now: () => number;

export {};

const g = globalThis as unknown as Record<string, unknown>;
g.performance ??= { now };
g.console = { log: print, warn: print, error: print, info: print, debug: () => {} };
