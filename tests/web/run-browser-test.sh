#!/usr/bin/env bash
# Runs one browser test script with node:test; exits 77 (CTest's "skipped") when there is no
# web build to test or the setup step has not installed the browser tooling.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
script=$1

if [[ ! -f "${ZARVEK_WEB_DIR:?}/index.html" ]]; then
    echo "No web build in $ZARVEK_WEB_DIR (make web): browser test skipped."
    exit 77
fi
if [[ ! -d "$here/node_modules/puppeteer-core" ]]; then
    echo "puppeteer-core is not installed in $here/node_modules (make web-test-deps): browser test skipped."
    exit 77
fi
exec node --test "$script"
