#!/usr/bin/env bash
# The notes screen over 1,000 and 10,000 notes in the real program, beside the page reading
# the same files with as many reads in flight. Scripts reach the page only through WebDriver, which a
# test build alone allows, so this builds one of its own (build-bench-testing, release
# flags) unless MARLUNE_TEST_BUILD_DIR names one.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
source "$here/spine/test_build.sh"
build="$(marlune_test_build "$root")"
cd "$root"
node bench/jotta/notes.mjs "$build/marlune" "${MARLUNE_BENCH_NOTES:-1000,10000}"
