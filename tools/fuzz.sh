#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and gives each a short run, going on
# from the inputs that earlier runs found. Every target runs even when one
# crashes; the script then fails at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
seconds=${QUARVEL_FUZZ_SECONDS:-30}
# One folder of inputs per target, kept between runs outside the repository;
# a fresh machine starts from the seeds in fuzz/corpus alone.
corpora=${QUARVEL_FUZZ_CORPUS:-${XDG_CACHE_HOME:-$HOME/.cache}/quarvel-fuzz}
# The inputs that crashed a target.
crashes=${QUARVEL_FUZZ_CRASHES:-$corpora/crashes}
# The temporary files the targets write are kept in memory where there is room.
scratch_root=/dev/shm
[ -d "$scratch_root" ] && [ -w "$scratch_root" ] || scratch_root=${TMPDIR:-/tmp}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUARVEL_FUZZ=ON -DQUARVEL_TESTS=OFF -DQUARVEL_BENCH=OFF
cmake --build build-fuzz --parallel --target fuzzers

mkdir -p "$crashes"
crashed=()
for target in build-fuzz/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="$corpora/${name#fuzz_}"
    mkdir -p "$corpus"
    # New inputs go to the first folder only; the seeds are read, never written.
    folders=("$corpus")
    [ -d "fuzz/corpus/${name#fuzz_}" ] && folders+=("fuzz/corpus/${name#fuzz_}")
    # The tests' bookmark files are seeds of the HTML reader as they stand.
    [ "$name" = fuzz_htmlimport ] && folders+=("tests/fixtures/import")
    scratch=$(mktemp -d "$scratch_root/quarvel-fuzz.XXXXXX")
    echo "== $name ($seconds s, inputs in $corpus)"
    status=0
    TMPDIR="$scratch" "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$crashes/$name-" "${folders[@]}" || status=$?
    rm -rf "$scratch"
    [ "$status" -eq 0 ] || crashed+=("$name")
done

if [ ${#crashed[@]} -gt 0 ]; then
    echo "Crashed: ${crashed[*]}; the inputs are in $crashes" >&2
    exit 1
fi
