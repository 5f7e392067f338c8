#!/usr/bin/env bash
# Starts the game from a build folder, or says plainly that it is not built yet.
set -euo pipefail
build=$1
if [[ -x "$build/client/app/zarvek" ]]; then
    exec "$build/client/app/zarvek"
fi
echo "The game executable is not part of this build yet; the core and its tests are built in $build."
