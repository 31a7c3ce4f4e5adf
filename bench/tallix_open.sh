#!/usr/bin/env bash
# Tallix opening a full 100,000 x 26 sheet (2,600,000 cells, 46 MB) and a 1,000,000 x 10 one (a cell a row)
# from its home in the real program, beside the page's own read and JSON.parse of the file.
# MARLUNE_BENCH_SHEET_ROWS opens only a sheet of that many rows x 26. Scripts reach the page
# only through WebDriver, which a test build alone allows, so this builds one of its own
# (build-bench-testing, release flags) unless MARLUNE_TEST_BUILD_DIR names one.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
source "$here/spine/test_build.sh"
build="$(marlune_test_build "$root")"
cd "$root"
if [[ -n "${MARLUNE_BENCH_SHEET_ROWS:-}" ]]; then
  node bench/tallix/open.mjs "$build/marlune" "$MARLUNE_BENCH_SHEET_ROWS"
else
  node bench/tallix/open.mjs "$build/marlune" 100000 26 26
  node bench/tallix/open.mjs "$build/marlune" 1000000 10 1
fi
