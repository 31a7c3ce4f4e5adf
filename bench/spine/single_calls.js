// Times single calls in the page although its clock counts whole milliseconds: each call
// starts on a tick of the clock, and after it ends a spin counts how much of the current
// tick is left, at a rate measured beforehand with the same loop. Defines
// timeSingleCalls(call, n) -> Promise<number[]> (milliseconds, one per call).
async function timeSingleCalls(call, n) {
  const now = () => performance.now();
  const nextTick = () => {
    const t = now();
    let x;
    while ((x = now()) === t);
    return x;
  };
  const spinsPerTick = () => {
    const t = nextTick();
    let k = 0;
    while (now() === t) k++;
    return k;
  };
  for (let i = 0; i < 50; i++) await call();
  const rates = [];
  for (let i = 0; i < 25; i++) rates.push(spinsPerTick());
  rates.sort((a, b) => a - b);
  const rate = rates[Math.floor(rates.length / 2)];
  const out = [];
  for (let i = 0; i < n; i++) {
    const start = nextTick();
    await call();
    const end = now();
    let k = 0;
    while (now() === end) k++;
    out.push(end - start + Math.max(0, 1 - k / rate));
  }
  return out;
}

// The page's whole-millisecond clock and a spin rate that drifts on a loaded machine make a
// single call's figure rough; batches of calls one after another are timed by the clock
// alone. timeBatches(call, batches, size) -> Promise<number[]> (milliseconds per call, one
// figure per batch).
async function timeBatches(call, batches, size) {
  for (let i = 0; i < 50; i++) await call();
  const out = [];
  for (let b = 0; b < batches; b++) {
    const start = performance.now();
    for (let i = 0; i < size; i++) await call();
    out.push((performance.now() - start) / size);
  }
  return out;
}
