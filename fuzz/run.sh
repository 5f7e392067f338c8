#!/usr/bin/env bash
# Builds the fuzzers with clang in build/fuzz and runs each for SECONDS (default 60), starting
# from fuzz/seeds and keeping what they learn in build/fuzz/corpus. Fails on the first crash;
# a crashing input is left in build/fuzz/ for reproduction.
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"

status=0
for name in server_messages client_messages; do
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    cp -n "$root/fuzz/seeds/$name"/* "$corpus"/ 2>/dev/null || true
    log="$build/$name.log"
    echo "== fuzzing $name for $seconds s"
    if (cd "$build" && "./zarvek_fuzz_$name" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
            -print_final_stats=1 "$corpus" >"$log" 2>&1); then
        runs=$(grep -o 'Done [0-9]* runs' "$log" | tail -1 || true)
        echo "   clean: ${runs:-see $log}"
    else
        echo "   FAILED: see $log"
        tail -n 30 "$log"
        status=1
    fi
done
exit $status
