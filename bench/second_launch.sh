#!/usr/bin/env bash
# Second launch against a running instance: exec to exit, and exec until the first
# instance's app window is mapped. Needs Xvfb, openbox, wmctrl and xprop. Argument: the
# build folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-${MARLUNE_BUILD_DIR:-$here/../build-bench}}"
cd "$here/.."
node bench/windows/second_launch.mjs "$build/marlune" "${MARLUNE_BENCH_RUNS:-20}"
