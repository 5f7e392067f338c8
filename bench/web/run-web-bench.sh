#!/usr/bin/env bash
# The web build's figures (bench/web/web-bench.mjs) when there is a web build to measure.
# Usage: run-web-bench.sh WEB_DIR RELEASE_BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
web=$1
release=$2
echo "== web build"
if [[ ! -f "$web/index.html" ]]; then
    echo "No web build in $web (make web): web figures left out."
    exit 0
fi
app_bench="$release/bench/app/zarvek_bench_app"
args=("$web")
[[ -x "$app_bench" ]] && args+=("$app_bench")
node "$here/web-bench.mjs" "${args[@]}"
