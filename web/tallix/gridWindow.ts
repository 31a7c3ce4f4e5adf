// Which rows and columns of a sheet the grid draws: those that cross the part of the scroll
// area the sticky headers leave free, and a margin on each side, so that a sheet of a million
// rows or thousands of columns costs what its visible part costs.

/** The start of each of the first `count` sizes, and one more entry for the end of the last. */
export function edgesOf(sizes: readonly number[], count = sizes.length): Float64Array {
  const out = new Float64Array(count + 1);
  for (let i = 0; i < count; i++) out[i + 1] = out[i] + sizes[i];
  return out;
}

/** The index whose span holds `pos` (the last one past the end, 0 before the start). */
export function indexAt(edges: Float64Array, pos: number): number {
  let lo = 0;
  let hi = edges.length - 2;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (edges[mid + 1] <= pos) lo = mid + 1;
    else hi = mid;
  }
  return Math.max(0, lo);
}

/**
 * The indices to draw, [first, last), for a view `length` long from `start` along one axis.
 * Before the scroll area has a size (the first frame, tests) it is the first `unmeasured`.
 */
export function spanOf(edges: Float64Array, start: number, length: number, margin: number, unmeasured: number): [number, number] {
  const count = edges.length - 1;
  if (length <= 0) return [0, Math.min(count, unmeasured)];
  const first = Math.max(0, indexAt(edges, start) - margin);
  const last = Math.min(count, indexAt(edges, start + length) + margin + 1);
  return [first, last];
}
