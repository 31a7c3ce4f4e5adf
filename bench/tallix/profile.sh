#!/usr/bin/env bash
# CPU profiles of the formula engine under node (not run by bench/run.sh): the running
# totals B(r)=SUM(A$1:A(r)) over 10,000 rows, built and read, and the first edit after
# opening a sheet of 100,000 formulas. Prints the heaviest functions of each, in the
# sources' own files and lines; the .cpuprofile files stay in the folder given (default:
# a new one under /tmp) for a closer look in a profile viewer.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../.."
out="${1:-$(mktemp -d /tmp/tallix-profile.XXXXXX)}"
npx vite build --config bench/tallix/vite.node.config.ts
node --cpu-prof --cpu-prof-dir="$out/running" --cpu-prof-interval 500 bench/tallix/dist-node/profile.js running
node bench/tallix/profileTop.mjs "$out"/running/*.cpuprofile 25 "timeOurs bench/tallix/engineBench.ts:54"
node --cpu-prof --cpu-prof-dir="$out/first-edit" --cpu-prof-interval 100 bench/tallix/dist-node/profile.js first-edit
node bench/tallix/profileTop.mjs "$out"/first-edit/*.cpuprofile 15 update
echo "profiles in $out"
