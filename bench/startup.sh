#!/usr/bin/env bash
# Cold start against MiniBrowser and the memory of the whole process tree. Needs Xvfb,
# openbox and MiniBrowser. Argument: the build folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-${MARLUNE_BUILD_DIR:-$here/../build-bench}}"
cd "$here/.."
node bench/spine/startup.mjs "$build/marlune" "$build/dist" "${MARLUNE_BENCH_RUNS:-5}"
