#!/usr/bin/env bash
# Start-up as a user sees it (first painted frames from outside), interleaved with the
# least host of our own showing the same dist/. Needs Xvfb, openbox and xcompmgr.
# Argument: the build folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-${MARLUNE_BUILD_DIR:-$here/../build-bench}}"
cd "$here/.."
node bench/spine/paint.mjs "$build" "${MARLUNE_BENCH_ROUNDS:-7}"
