#!/usr/bin/env bash
# Installs what is needed, builds the test build and runs every test: the front end's
# import layering, lint, type check and unit tests, the native unit tests and the end-to-end tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test

echo "== front end: import layering, lint, type check and unit tests"
npx depcruise web
npx eslint --max-warnings 0 web
npx tsc --noEmit -p tsconfig.json
npx vitest run

echo "== native build (test build)"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARLUNE_TESTING=ON
cmake --build build-test -j"$(nproc)"

echo "== native unit and end-to-end tests"
cd build-test
ctest --output-on-failure -j"$(nproc)" --timeout 600
