#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and gives each a short run over its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
seconds=${QUARVEL_FUZZ_SECONDS:-30}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUARVEL_FUZZ=ON -DQUARVEL_TESTS=OFF -DQUARVEL_BENCH=OFF
cmake --build build-fuzz --parallel --target fuzzers
for target in build-fuzz/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    work=$(mktemp -d)
    cp -r "fuzz/corpus/${name#fuzz_}/." "$work/" 2>/dev/null || true
    echo "== $name ($seconds s)"
    "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 "$work"
    rm -rf "$work"
done
