#!/usr/bin/env bash
# Bridge round trip in the real program. Scripts reach the page only through
# WebDriver, which a test build alone allows, so this builds one of its own
# (build-bench-testing, release flags) unless MARLUNE_TEST_BUILD_DIR names one.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${MARLUNE_TEST_BUILD_DIR:-$root/build-bench-testing}"
if [[ -z "${MARLUNE_TEST_BUILD_DIR:-}" ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMARLUNE_TESTING=ON -DMARLUNE_UNIT_TESTS=OFF -DMARLUNE_BENCH=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target marlune
fi
cd "$root"
node bench/spine/bridge.mjs "$build/marlune" "${MARLUNE_BENCH_CALLS:-2000}"
node bench/spine/bridge_large.mjs "$build/marlune" "${MARLUNE_BENCH_LARGE_MB:-100}" 3
