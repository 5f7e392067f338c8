#!/usr/bin/env bash
# Development game server: makes a development CA and a certificate for localhost/127.0.0.1
# under build/dev-cert/ (once), builds zarvek-server in the dev build, and runs it on
# 127.0.0.1:8443. The dev build of the game is configured to trust that CA
# (ZARVEK_SERVER_CA) and to reach localhost:8443 (ZARVEK_SERVER_HOST), so two `make run`
# windows on this machine can play each other online.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
certs="$root/build/dev-cert"
port=${ZARVEK_DEV_PORT:-8443}

source "$root/server/dev/dev-certificates.sh"

cd "$root"
cmake --preset dev -DZARVEK_SERVER_CA="$certs/ca.pem" -DZARVEK_SERVER_HOST="localhost:$port" >/dev/null
cmake --build --preset dev --target zarvek-server

echo "Serving wss://localhost:$port/zarvek-competitive/ws (Ctrl+C to stop)"
exec "$root/build/dev/server/zarvek-server" --cert "$certs/server.pem" --key "$certs/server.key" \
    --address 127.0.0.1 --port "$port"
