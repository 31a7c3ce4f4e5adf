#!/usr/bin/env bash
# The formula benchmark's measures in JavaScriptCore itself (the web view's engine, no page):
#   bash bench/tallix/jsc/run.sh sheets 10        ten rounds of the 10,000-formula sheets
#   bash bench/tallix/jsc/run.sh big 3 ours       our engine alone on the 100,000-formula sheets
#   bash bench/tallix/jsc/run.sh rows             every engine row of the page's benchmark
# JSC's options go through the environment, e.g. JSC_useSamplingProfiler=1
# JSC_samplingProfilerPath=/tmp/p for the heaviest functions and bytecodes with their tiers,
# JSC_logGC=1 for each collection, JSC_useFTLJIT=0 for a lower top tier.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../../.."
# The build empties its folder: the host is compiled after it.
npx vite build --config bench/tallix/vite.jsc.config.ts
cc -O2 -o bench/tallix/dist-jsc/host bench/tallix/jsc/host.c $(pkg-config --cflags --libs javascriptcoregtk-4.1)
bench/tallix/dist-jsc/host bench/tallix/dist-jsc/main.js "$@"
