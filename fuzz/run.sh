#!/bin/sh
# Builds the fuzz targets with clang and libFuzzer (ASan + UBSan) and runs each for N seconds
# (default 60) on a copy of its committed seed corpus. Usage: fuzz/run.sh [seconds] [build dir]
set -eu
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
OUT=${2:-build-fuzz}
CXX=${FUZZ_CXX:-$(command -v clang++-14 || command -v clang++)}
FLAGS="-std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
QT="$(pkg-config --cflags --libs Qt6Core)"
mkdir -p "$OUT"

status=0
for target in HelpFile ComponentRegistry; do
    case $target in
        HelpFile) sources="platform/help/HelpFile.cpp"; corpus=help ;;
        ComponentRegistry) sources="platform/component/ComponentRegistry.cpp platform/component/JsonText.cpp"; corpus=registry ;;
    esac
    # shellcheck disable=SC2086
    $CXX $FLAGS -Iplatform -Iplatform/help -Iplatform/component "fuzz/fuzz_$target.cpp" $sources $QT -o "$OUT/fuzz_$target"
    rm -rf "$OUT/corpus-$corpus"
    cp -r "fuzz/corpus/$corpus" "$OUT/corpus-$corpus"
    echo "fuzzing $target for $SECONDS_EACH s"
    if ! ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "$OUT/fuzz_$target" -max_total_time="$SECONDS_EACH" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$OUT/crash-$target-" -print_final_stats=1 "$OUT/corpus-$corpus" 2> "$OUT/fuzz_$target.log"; then
        tail -60 "$OUT/fuzz_$target.log"
        echo "fuzz_$target found a failure; the input is in $OUT/crash-$target-*"
        status=1
    else
        grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$OUT/fuzz_$target.log" || true
    fi
done
exit $status
