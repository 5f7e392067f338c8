#!/usr/bin/env bash
# Runs every snapshot program of a build; each writes its PNGs into the output folder.
set -euo pipefail
build=$1
out=$2
mkdir -p "$out"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
shopt -s nullglob
found=0
for exe in "$build"/tools/snap/*/zarvek_snap_*; do
    [[ -x "$exe" ]] || continue
    found=1
    echo "== $(basename "$exe")"
    "$exe" "$out"
done
((found)) || echo "No snapshot programs built in $build."
echo "Snapshots are in $out"
