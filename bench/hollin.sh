#!/usr/bin/env bash
# The file browser over 10,000 and 50,000 files (beside one listing of the folder) and
# folder watching against inotifywait, in the real program. Scripts reach the page only
# through WebDriver, which a test build alone allows, so this builds one of its own
# (build-bench-testing, release flags) unless MARLUNE_TEST_BUILD_DIR names one. Needs
# inotifywait (inotify-tools).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
source "$here/spine/test_build.sh"
build="$(marlune_test_build "$root")"
cd "$root"
node bench/hollin/files.mjs "$build/marlune" "${MARLUNE_BENCH_FILES:-10000,50000}"
