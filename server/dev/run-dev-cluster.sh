#!/usr/bin/env bash
# Development cluster: the development certificate of run-dev-server.sh, the dev build's
# zarvek-server, and tools/cluster/run-cluster.sh with it: Redis, two nodes and haproxy on
# 127.0.0.1, the balancer on 8443 where the dev build of the game connects. Two `make run`
# windows (or a window and `make web-run`) then play each other, most often across the nodes.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
certs="$root/build/dev-cert"
port=${ZARVEK_DEV_PORT:-8443}

source "$root/server/dev/dev-certificates.sh"

cd "$root"
cmake --preset dev -DZARVEK_SERVER_CA="$certs/ca.pem" -DZARVEK_SERVER_HOST="localhost:$port" >/dev/null
cmake --build --preset dev --target zarvek-server

exec bash "$root/tools/cluster/run-cluster.sh" --server "$root/build/dev/server/zarvek-server" \
    --cert "$certs/server.pem" --key "$certs/server.key" --port "$port" "$@"
