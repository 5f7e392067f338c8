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

make_certificates() {
    mkdir -p "$certs"
    chmod 700 "$certs"
    cd "$certs"
    openssl req -x509 -newkey rsa:2048 -nodes -days 825 -subj "/CN=Zarvek development CA" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
        -keyout ca.key -out ca.pem 2>/dev/null
    cat > server.ext <<'EXT'
subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1
basicConstraints=CA:FALSE
keyUsage=digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
EXT
    openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout server.key -out server.csr 2>/dev/null
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 825 \
        -extfile server.ext -out server.pem 2>/dev/null
    rm -f server.csr
    chmod 600 ca.key server.key
    cd - >/dev/null
    echo "Made a development CA and a localhost certificate in $certs"
}

if [[ ! -s "$certs/ca.pem" || ! -s "$certs/server.pem" || ! -s "$certs/server.key" ]]; then
    make_certificates
fi

cd "$root"
cmake --preset dev -DZARVEK_SERVER_CA="$certs/ca.pem" -DZARVEK_SERVER_HOST="localhost:$port" >/dev/null
cmake --build --preset dev --target zarvek-server

echo "Serving wss://localhost:$port/zarvek-competitive/ws (Ctrl+C to stop)"
exec "$root/build/dev/server/zarvek-server" --cert "$certs/server.pem" --key "$certs/server.key" \
    --address 127.0.0.1 --port "$port"
