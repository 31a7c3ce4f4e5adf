#!/usr/bin/env bash
# Builds the release configuration and runs every benchmark: each executable named bench_*
# in the build's bench folder, then every bench/*.sh other than this one (given the build
# folder as its argument and in MARLUNE_BUILD_DIR). The build folder defaults to
# build-bench; set MARLUNE_BUILD_DIR to use another. Everything is built, since scripts
# may time the program itself; MARLUNE_BENCH_TARGETS (e.g. "bench_assets") builds less.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${MARLUNE_BUILD_DIR:-$root/build-bench}"
export MARLUNE_BUILD_DIR="$build"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMARLUNE_BENCH=ON -DMARLUNE_UNIT_TESTS=OFF >/dev/null
if [[ -n "${MARLUNE_BENCH_TARGETS:-}" ]]; then
  # shellcheck disable=SC2086  # a list of target names
  cmake --build "$build" -j"$(nproc)" --target ${MARLUNE_BENCH_TARGETS}
else
  cmake --build "$build" -j"$(nproc)"
fi

status=0
for exe in "$build"/bench/bench_*; do
  [[ -f "$exe" && -x "$exe" ]] || continue
  echo "== $(basename "$exe")"
  "$exe" || status=1
  echo
done
for script in "$here"/*.sh; do
  [[ "$(basename "$script")" == run.sh ]] && continue
  echo "== $(basename "$script")"
  bash "$script" "$build" || status=1
  echo
done
exit "$status"
