#!/usr/bin/env bash
# Installs what is needed, builds Marlune and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMARLUNE_UNIT_TESTS=OFF
cmake --build build -j"$(nproc)"
exec ./build/marlune "$@"
