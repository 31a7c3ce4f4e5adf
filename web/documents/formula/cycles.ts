import { LimitExceeded, MAX_CYCLE_MEMO, MAX_CYCLE_WORK } from './limits';

/** A text, or null when it is not known (a limit was reached computing it or what it reads). */
export type Known = string | null;

/** Fixed random words for hashing a chain of cycle members; any fixed values would do. */
function hashWords(n: number, seed: number): Int32Array {
  const out = new Int32Array(n);
  let s = seed >>> 0 || 1;
  for (let i = 0; i < n; i++) {
    s ^= s << 13;
    s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5;
    s >>>= 0;
    out[i] = s | 0;
  }
  return out;
}

export interface CycleShape {
  /** For each member, the members its formula reads, each once. */
  readonly succ: readonly (readonly number[])[];
  /** For each member, the work one evaluation of it costs. */
  readonly cost: readonly number[];
}

/**
 * The texts of a cycle's members as seen from outside the cycle. A member's text depends on
 * which members are already on the chain of references, so it is computed per (member, chain)
 * by a depth-first walk in which the chain is exactly the walk's stack. States of members that
 * more than one member reads are kept for reuse, keyed by a hash of the chain and checked
 * against the chain itself. `evaluate` works out member `i` from the texts `got` of its
 * successors, in the order of `succ[i]` ("0" for a successor on the chain). When the work or
 * the kept states pass their limits, every member is null.
 */
export function walkCycle(shape: CycleShape, evaluate: (i: number, got: readonly Known[]) => Known): Known[] {
  return new CycleWalk(shape, evaluate).run();
}

class CycleWalk {
  private readonly count: number;
  private readonly shared: Uint8Array;
  private readonly words: number;
  private readonly bits: Uint32Array;
  private readonly onChain: Uint8Array;
  private readonly z1: Int32Array;
  private readonly z2: Int32Array;
  private h1 = 0;
  private h2 = 0;
  /** Kept states by member and first hash word; the second word and the chain itself confirm. */
  private readonly memo = new Map<number, { h2: number; bits: Uint32Array; text: Known }[]>();
  private kept = 0;
  private readonly stackI: Int32Array;
  private readonly stackK: Int32Array;
  private readonly gotAt: Known[][] = [];
  private readonly widest: number;
  private depth = 0;

  constructor(
    private readonly shape: CycleShape,
    private readonly evaluate: (i: number, got: readonly Known[]) => Known,
  ) {
    const count = shape.succ.length;
    this.count = count;
    this.shared = new Uint8Array(count);
    const readBy = new Uint32Array(count);
    for (const list of shape.succ) for (const j of list) readBy[j]++;
    for (let i = 0; i < count; i++) this.shared[i] = readBy[i] > 1 ? 1 : 0;
    this.words = (count + 31) >>> 5;
    this.bits = new Uint32Array(this.words);
    this.onChain = new Uint8Array(count);
    this.z1 = hashWords(count, 0x9e3779b9);
    this.z2 = hashWords(count, 0x85ebca6b);
    this.stackI = new Int32Array(count);
    this.stackK = new Int32Array(count);
    this.widest = shape.succ.reduce((m, list) => Math.max(m, list.length), 0);
  }

  run(): Known[] {
    const results: Known[] = new Array<Known>(this.count).fill(null);
    // With no member read twice the cycle is a plain ring: every start walks every member once,
    // so the whole work is known before it begins.
    if (!this.shared.includes(1)) {
      const lap = this.shape.cost.reduce((a, b) => a + b, 0);
      if (lap * this.count > MAX_CYCLE_WORK) return results;
    }
    try {
      for (let start = 0; start < this.count; start++) results[start] = this.from(start);
    } catch (err) {
      if (!(err instanceof LimitExceeded)) throw err;
      results.fill(null);
    }
    return results;
  }

  private sameChainWith(stored: Uint32Array, j: number): boolean {
    for (let w = 0; w < this.words; w++) {
      const cur = this.bits[w] | (w === j >>> 5 ? 1 << (j & 31) : 0);
      if (stored[w] !== cur >>> 0) return false;
    }
    return true;
  }

  /** The kept text of member `j` with the current chain plus `j`, whose hash words are given. */
  private recall(j: number, h1: number, h2: number): Known | undefined {
    const list = this.memo.get(j * 4294967296 + (h1 >>> 0));
    if (!list) return undefined;
    for (const state of list) if (state.h2 === h2 && this.sameChainWith(state.bits, j)) return state.text;
    return undefined;
  }

  private push(i: number): void {
    this.onChain[i] = 1;
    this.bits[i >>> 5] |= 1 << (i & 31);
    this.h1 ^= this.z1[i];
    this.h2 ^= this.z2[i];
    this.stackI[this.depth] = i;
    this.stackK[this.depth] = 0;
    if (this.gotAt.length === this.depth) this.gotAt.push(new Array<Known>(this.widest).fill(null));
    this.depth++;
  }

  private pop(): void {
    const i = this.stackI[--this.depth];
    this.onChain[i] = 0;
    this.bits[i >>> 5] &= ~(1 << (i & 31));
    this.h1 ^= this.z1[i];
    this.h2 ^= this.z2[i];
  }

  private work = 0;

  private from(start: number): Known {
    const { succ, cost } = this.shape;
    const { stackI, stackK, gotAt, onChain, shared, z1, z2, memo } = this;
    let result: Known = null;
    this.push(start);
    while (this.depth > 0) {
      const d = this.depth - 1;
      const i = stackI[d];
      const next = succ[i];
      const k = stackK[d];
      if (k < next.length) {
        const j = next[k];
        if (onChain[j]) {
          gotAt[d][k] = '0';
          stackK[d] = k + 1;
          continue;
        }
        if (shared[j]) {
          const hit = this.recall(j, this.h1 ^ z1[j], this.h2 ^ z2[j]);
          if (hit !== undefined) {
            gotAt[d][k] = hit;
            stackK[d] = k + 1;
            continue;
          }
        }
        this.push(j);
        continue;
      }
      this.work += cost[i];
      if (this.work > MAX_CYCLE_WORK) throw new LimitExceeded();
      const text = this.evaluate(i, gotAt[d]);
      if (shared[i]) {
        if (++this.kept > MAX_CYCLE_MEMO) throw new LimitExceeded();
        const key = i * 4294967296 + (this.h1 >>> 0);
        const list = memo.get(key);
        const state = { h2: this.h2, bits: this.bits.slice(), text };
        if (list) list.push(state);
        else memo.set(key, [state]);
      }
      this.pop();
      if (this.depth > 0) {
        const p = this.depth - 1;
        gotAt[p][stackK[p]] = text;
        stackK[p]++;
      } else result = text;
    }
    return result;
  }
}
