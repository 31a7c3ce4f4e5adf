#!/usr/bin/env bash
# Bridge round trip in the real program. Scripts reach the page only through
# WebDriver, which a test build alone allows, so this builds one of its own
# (build-bench-testing, release flags) unless MARLUNE_TEST_BUILD_DIR names one. The
# reference host comes from the benchmark build (argument, default build-bench).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
bench_build="${1:-${MARLUNE_BUILD_DIR:-$root/build-bench}}"
source "$here/spine/test_build.sh"
build="$(marlune_test_build "$root")"
cd "$root"
node bench/spine/bridge.mjs "$build/marlune" "$bench_build" "${MARLUNE_BENCH_CALLS:-1000}" "${MARLUNE_BENCH_ROUNDS:-7}"
node bench/spine/bridge_large.mjs "$build/marlune" "${MARLUNE_BENCH_LARGE_MB:-100}" 3
node bench/spine/bridge_stall.mjs "$build/marlune" "${MARLUNE_BENCH_STALL_MB:-20}" "${MARLUNE_BENCH_ROUNDS:-7}"
