#!/usr/bin/env bash
# Runs the whole test command (scripts/test.sh) several times in a row while stress-ng
# keeps every CPU busy, and stops at the first failure: no test may depend on how fast
# the machine is. Usage: bash scripts/test-loaded.sh [runs, default 3]
# MARLUNE_STRESS_CPUS sets the number of stress-ng CPU workers (default: twice the CPUs).
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
workers="${MARLUNE_STRESS_CPUS:-$(($(nproc) * 2))}"

if ! command -v stress-ng >/dev/null; then
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends stress-ng
fi

stress-ng --cpu "$workers" --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null || true; wait "$stress" 2>/dev/null || true' EXIT

for ((run = 1; run <= runs; run++)); do
  echo "== loaded run $run of $runs (stress-ng --cpu $workers, load $(cut -d' ' -f1 /proc/loadavg))"
  start=$SECONDS
  bash scripts/test.sh
  echo "== loaded run $run passed in $((SECONDS - start)) s"
done
echo "== $runs loaded runs passed in a row"
