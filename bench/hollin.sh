#!/usr/bin/env bash
# The file browser over 10,000 and 50,000 files (beside one listing of the folder) and
# folder watching against inotifywait, in the real program. Scripts reach the page only
# through WebDriver, which a test build alone allows, so this builds one of its own
# (build-bench-testing, release flags) unless MARLUNE_TEST_BUILD_DIR names one. Needs
# inotifywait (inotify-tools).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${MARLUNE_TEST_BUILD_DIR:-$root/build-bench-testing}"
if [[ -z "${MARLUNE_TEST_BUILD_DIR:-}" ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMARLUNE_TESTING=ON -DMARLUNE_UNIT_TESTS=OFF -DMARLUNE_BENCH=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target marlune
fi
cd "$root"
node bench/hollin/files.mjs "$build/marlune" "${MARLUNE_BENCH_FILES:-10000,50000}"
