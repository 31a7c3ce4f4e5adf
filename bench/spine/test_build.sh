# Sourced by the benchmarks that reach the program's page through WebDriver, which a test
# build alone allows. `marlune_test_build ROOT` prints the folder of such a build with
# release flags: build-bench-testing, made here, unless MARLUNE_TEST_BUILD_DIR names one.
marlune_test_build() {
  local build="${MARLUNE_TEST_BUILD_DIR:-$1/build-bench-testing}"
  if [[ -z "${MARLUNE_TEST_BUILD_DIR:-}" ]]; then
    cmake -S "$1" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMARLUNE_TESTING=ON -DMARLUNE_UNIT_TESTS=OFF -DMARLUNE_BENCH=OFF >/dev/null
    cmake --build "$build" -j"$(nproc)" --target marlune >&2
  fi
  echo "$build"
}
