#!/usr/bin/env bash
# Idle wake-ups of the whole process tree beside the least host of our own.
# Needs Xvfb, openbox and xcompmgr. Argument: the build folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-${MARLUNE_BUILD_DIR:-$here/../build-bench}}"
cd "$here/.."
node bench/spine/idle.mjs "$build" "${MARLUNE_BENCH_ROUNDS:-3}" "${MARLUNE_BENCH_IDLE_SECONDS:-10}"
