#!/usr/bin/env bash
# Runs every benchmark program of an optimised build; they print figures and never fail on time.
set -euo pipefail
build=$1
shopt -s nullglob
found=0
for exe in "$build"/bench/*/zarvek_bench_*; do
    [[ -x "$exe" ]] || continue
    found=1
    echo "== $(basename "$exe")"
    "$exe"
done
((found)) || echo "No benchmarks built in $build."
