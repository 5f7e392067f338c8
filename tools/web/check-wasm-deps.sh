#!/usr/bin/env bash
# Configures, links and runs tools/web/wasm-deps-check against a wasm library prefix.
# Usage: check-wasm-deps.sh PREFIX WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
prefix=$1
work=$2
# shellcheck source=tools/web/env.sh
source "$here/env.sh"
rm -rf "$work"
# PKG_CONFIG_LIBDIR replaces pkg-config's default search path, so the host's own .pc files
# (which name desktop libraries) can never answer for the wasm build.
configure=(emcmake cmake -S "$here/wasm-deps-check" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_FIND_ROOT_PATH="$prefix")
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
"${configure[@]}" >/dev/null 2>&1 || "${configure[@]}"
cmake --build "$work" >/dev/null || cmake --build "$work"
if ! result=$(node "$work/wasm_deps_check.js" 2>&1); then
    echo "The wasm libraries in $prefix do not work:" >&2
    tail -c 2000 <<<"$result" >&2
    exit 1
fi
echo "$result"
