#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the benchmarks against a built tree and prints one table: sh bench/run.sh BUILD_DIR
set -eu
build=${1:?usage: run.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
for program in zndr xinject zndr_bench_reference zndr_bench_bare zndr_bench_framewatch zndr_bench_latency \
        zndr_bench_clock zndr_bench_handler zndr_bench_endgame; do
    if [ ! -x "$build/bin/$program" ]; then
        echo "run.sh: $build/bin/$program is missing; build it with make bench (the ZNDR_BENCH option)" >&2
        exit 2
    fi
done
export PYTHONDONTWRITEBYTECODE=1
exec python3 "$here/bench.py" "$build"
