#!/usr/bin/env bash
# Lettra in the real web engine. First a page of its own in MiniBrowser: opening a 2 MB body
# against a bare editor, and one keystroke in a 12,000-word document. Then the real program
# with a 20 MB document (bench/lettra/large.mjs): open, peak memory, one keystroke until
# painted and until written, and the autosave of a document holding a 10 MB picture, each
# beside its anchor; then that document with ten 10 MB photos beside it without them. Scripts reach the program's page only through WebDriver, which a test
# build alone allows, so this builds one of its own (build-bench-testing, release flags)
# unless MARLUNE_TEST_BUILD_DIR names one; the least host comes from the benchmark build
# (the first argument, MARLUNE_BUILD_DIR or build-bench).
# MARLUNE_BENCH_DOC_MB, MARLUNE_BENCH_PICTURE_MB and MARLUNE_BENCH_RUNS change the sizes and
# the number of interleaved runs; MARLUNE_BENCH_LETTRA_ROWS=open, =picture or =photos runs one part.
# Needs Xvfb, openbox, WebKitWebDriver and MiniBrowser.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
bench_build="${1:-${MARLUNE_BUILD_DIR:-$root/build-bench}}"
cd "$root"
npx vite build --config bench/lettra/vite.config.ts
# A page row that fails is printed as such; the program's rows still run.
status=0
node bench/lettra/run.mjs || status=1

cmake -S "$root" -B "$bench_build" -DCMAKE_BUILD_TYPE=Release -DMARLUNE_BENCH=ON -DMARLUNE_UNIT_TESTS=OFF >/dev/null
cmake --build "$bench_build" -j"$(nproc)" --target reference_host
source "$here/spine/test_build.sh"
test_build="$(marlune_test_build "$root")"
node bench/lettra/large.mjs "$test_build/marlune" "$bench_build/bench/reference_host" "${MARLUNE_BENCH_LETTRA_ROWS:-open,picture,photos}" || status=1
exit "$status"
