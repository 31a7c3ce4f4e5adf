#!/usr/bin/env bash
# The notes screen over 1,000 and 10,000 notes in the real program, beside the page reading
# the same files one after another. Scripts reach the page only through WebDriver, which a
# test build alone allows, so this builds one of its own (build-bench-testing, release
# flags) unless MARLUNE_TEST_BUILD_DIR names one.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${MARLUNE_TEST_BUILD_DIR:-$root/build-bench-testing}"
if [[ -z "${MARLUNE_TEST_BUILD_DIR:-}" ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMARLUNE_TESTING=ON -DMARLUNE_UNIT_TESTS=OFF -DMARLUNE_BENCH=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target marlune
fi
cd "$root"
node bench/jotta/notes.mjs "$build/marlune" "${MARLUNE_BENCH_NOTES:-1000,10000}"
