# Sourced by the development scripts: makes a development CA and a certificate for
# localhost/127.0.0.1 under build/dev-cert/ the first time ($certs names the folder).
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
