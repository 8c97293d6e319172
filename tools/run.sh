#!/usr/bin/env bash
# Builds Quarvel and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel --target quarvel
exec build/src/quarvel
