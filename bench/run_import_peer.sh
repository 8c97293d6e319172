#!/bin/sh
# Runs the imports against buku as whole processes (bench_import_process),
# installing Debian's buku first when it is missing. Arguments go to the
# benchmark, e.g. --benchmark_filter='items:100000'.
set -eu
build=${BUILD:-build}
if [ ! -x /usr/bin/buku ]; then
    if [ "$(id -u)" -eq 0 ]; then
        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq buku
    else
        sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq buku
    fi
fi
cmake --build "$build" --parallel 3 --target bench_import_process
exec "$build/bench/bench_import_process" "$@"
