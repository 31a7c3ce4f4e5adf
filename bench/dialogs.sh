#!/usr/bin/env bash
# A trivial bridge call while another window's file dialog lists a folder of 50,000
# files, beside the same call with no dialog open, in the real program. Scripts reach
# the page only through WebDriver, which a test build alone allows, so this builds one
# of its own (build-bench-testing, release flags) unless MARLUNE_TEST_BUILD_DIR names one.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
source "$here/spine/test_build.sh"
build="$(marlune_test_build "$root")"
cd "$root"
node bench/dialogs/latency.mjs "$build/marlune" "${MARLUNE_BENCH_FILES:-50000}" "${MARLUNE_BENCH_ROUNDS:-3}"
