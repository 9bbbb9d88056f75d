#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the benchmarks against a built tree and prints one table: sh bench/run.sh BUILD_DIR
set -eu
build=${1:?usage: run.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
for program in bin/zndr tests/bin/xinject bin/zndr_bench_reference bin/zndr_bench_bare bin/zndr_bench_framewatch \
        bin/zndr_bench_latency bin/zndr_bench_clock bin/zndr_bench_handler bin/zndr_bench_endgame; do
    if [ ! -x "$build/$program" ]; then
        echo "run.sh: $build/$program is missing; build it with make bench (the ZNDR_BENCH option)" >&2
        exit 2
    fi
done
export PYTHONDONTWRITEBYTECODE=1
exec python3 "$here/bench.py" "$build"
