#!/usr/bin/env bash
# A game-server cluster on loopback: a redis-server without persistence in a temporary folder,
# zarvek-server nodes joined to it with --redis, each with TLS and a metrics endpoint, and
# haproxy in TCP mode in front of them handing connections to the nodes in turn (round robin).
# TLS passes through haproxy untouched, so players verify the nodes' certificate. haproxy puts a
# PROXY protocol header (version 2) before each connection's bytes, and the nodes trust it from
# 127.0.0.1 (--proxy-from), so their per-address limits count each player's own address.
#
#   run-cluster.sh --server BIN --cert PEM --key PEM [--port 8443] [--node-ports 8444,8445]
#                  [--metrics-ports 9465,9466] [--redis-port 6390] [-- NODE-OPTION...]
#
# One node per port in --node-ports, each with the metrics port at the same place in
# --metrics-ports. Options after -- go to every node. ZARVEK_REDIS_PASSWORD, when set, becomes
# the Redis password (the nodes read it from the environment; it is never on a command line).
# Prints what runs where, then "cluster ready"; SIGINT or SIGTERM (Ctrl+C) stops everything
# and removes the folder. haproxy checks each node the way a player connects (TLS, then a
# WebSocket upgrade answered with 101, after its own PROXY header), so a check is no failed
# handshake in a node's log or metrics, as a bare TCP connect would be. haproxy's runtime API
# listens on a socket in the folder that only this user may use: `show sess` lists the players'
# connections, and `shutdown sessions server nodes/node-1` cuts every connection on node-1 the
# way a lost network would, to watch the players come back (socat, or any UNIX-socket client).
set -uo pipefail

usage() {
    sed -n '7,8p' "$0" | sed 's/^#//' >&2
    exit 2
}

server=
cert=
key=
port=8443
node_ports=8444,8445
metrics_ports=9465,9466
redis_port=6390
node_options=()
while (($#)); do
    case $1 in
        --server) server=${2:-}; shift 2 || usage ;;
        --cert) cert=${2:-}; shift 2 || usage ;;
        --key) key=${2:-}; shift 2 || usage ;;
        --port) port=${2:-}; shift 2 || usage ;;
        --node-ports) node_ports=${2:-}; shift 2 || usage ;;
        --metrics-ports) metrics_ports=${2:-}; shift 2 || usage ;;
        --redis-port) redis_port=${2:-}; shift 2 || usage ;;
        --) shift; node_options=("$@"); break ;;
        *) echo "run-cluster.sh: unknown option $1" >&2; usage ;;
    esac
done

fail() {
    echo "run-cluster.sh: $*" >&2
    exit 1
}

[[ -x $server ]] || fail "--server: not an executable: ${server:-(none)}"
[[ -r $cert && -r $key ]] || fail "--cert and --key: readable PEM files"
command -v redis-server >/dev/null || fail "redis-server is not installed (make deps)"
command -v haproxy >/dev/null || fail "haproxy is not installed (make deps)"
IFS=, read -r -a nodes <<<"$node_ports"
IFS=, read -r -a metrics <<<"$metrics_ports"
((${#nodes[@]} >= 1)) || fail "--node-ports: at least one port"
((${#nodes[@]} == ${#metrics[@]})) || fail "--metrics-ports: one per node port"
all_ports=("$port" "$redis_port" "${nodes[@]}" "${metrics[@]}")
for p in "${all_ports[@]}"; do
    [[ $p =~ ^[0-9]+$ ]] && ((p >= 1 && p <= 65535)) || fail "not a port: $p"
done
if [[ $(printf '%s\n' "${all_ports[@]}" | sort | uniq -d) ]]; then
    fail "every port must differ: ${all_ports[*]}"
fi

# True when something listens on TCP port $1 (any address), read from the kernel's tables, so
# the check itself opens no connection.
listening() {
    local hex
    printf -v hex ':%04X' "$1"
    awk -v want="$hex" '$4 == "0A" && substr($2, length($2) - 4) == want { found = 1 }
                        END { exit !found }' /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

if [[ ${ZARVEK_REDIS_PASSWORD:-} == *[[:cntrl:]]* ]]; then
    fail "ZARVEK_REDIS_PASSWORD: no line breaks or other control characters"
fi

for p in "${all_ports[@]}"; do
    if listening "$p"; then
        fail "port $p is already taken (another cluster, make server, or a system service?); stop it or pick other ports"
    fi
done

folder=$(mktemp -d "${TMPDIR:-/tmp}/zarvek-cluster.XXXXXX") || fail "cannot make a temporary folder"
chmod 700 "$folder"
pids=()
names=()

# Stops the children last started first (the balancer, then the nodes, which may still tidy
# their Redis entries, then Redis), each with SIGTERM and, after a few seconds, SIGKILL.
stopping=0
stop_all() {
    ((stopping)) && return
    stopping=1
    trap '' INT TERM
    local i pid waited
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        kill -TERM "$pid" 2>/dev/null || continue
        for ((waited = 0; waited < 80; waited++)); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            echo "${names[i]} (pid $pid) did not stop; killing it" >&2
            kill -KILL "$pid" 2>/dev/null
        fi
        wait "$pid" 2>/dev/null
    done
    # The prefixers end with their processes' output.
    wait "${prefixers[@]}" 2>/dev/null
    rm -rf "$folder"
}
trap 'stop_all; exit 0' INT TERM
trap stop_all EXIT

# Starts "$@" in the background as child $1; its stdout is kept in the folder, its stderr is
# shown with the name before every line. The prefixer ignores Ctrl+C, so what a node logs
# while it stops still gets through, and it ends when its process does.
prefixers=()
launch() {
    local name=$1
    shift
    mkfifo "$folder/$name.err"
    (trap '' INT TERM; exec sed -u "s/^/[$name] /") <"$folder/$name.err" >&2 &
    prefixers+=($!)
    "$@" >"$folder/$name.out" 2>"$folder/$name.err" &
    pids+=($!)
    names+=("$name")
}

# Waits up to 10 s for a check (a command) to succeed while child $1 (an index) runs.
await() {
    local index=$1 what=$2
    shift 2
    local tries
    for ((tries = 0; tries < 100; tries++)); do
        "$@" && return 0
        if ! kill -0 "${pids[index]}" 2>/dev/null; then
            echo "run-cluster.sh: ${names[index]} ended before $what:" >&2
            cat "$folder/${names[index]}.out" >&2
            exit 1
        fi
        sleep 0.1
    done
    echo "run-cluster.sh: ${names[index]} did not get $what within 10 s" >&2
    exit 1
}

# Redis: loopback only, nothing written to disk; the password, when there is one, in a file
# only this user can read rather than on the command line.
{
    echo "bind 127.0.0.1"
    echo "port $redis_port"
    echo "dir $folder"
    echo "save \"\""
    echo "appendonly no"
    echo "daemonize no"
    echo "loglevel warning"
    echo "logfile \"\""
    if [[ -n ${ZARVEK_REDIS_PASSWORD:-} ]]; then
        password=${ZARVEK_REDIS_PASSWORD//\\/\\\\}
        printf 'requirepass "%s"\n' "${password//\"/\\\"}"
    fi
} >"$folder/redis.conf"
chmod 600 "$folder/redis.conf"
launch redis redis-server "$folder/redis.conf"
redis_ready() {
    [[ $(REDISCLI_AUTH=${ZARVEK_REDIS_PASSWORD:-} redis-cli --no-auth-warning -h 127.0.0.1 -p "$redis_port" \
        ping 2>/dev/null) == PONG ]]
}
await 0 "ready for commands" redis_ready

# The metrics a node serves, fetched with bash's own TCP redirection.
node_metrics() (
    exec 3<>"/dev/tcp/127.0.0.1/$1" || exit 1
    printf 'GET /metrics HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
    timeout 2 cat <&3
)
node_ready() {
    grep -q '^listening on ' "$folder/$1.out" && node_metrics "$2" 2>/dev/null | grep -q '^zarvek_redis_connected 1'
}

backends=
for i in "${!nodes[@]}"; do
    name=node-$((i + 1))
    launch "$name" "$server" --cert "$cert" --key "$key" --address 127.0.0.1 --port "${nodes[i]}" \
        --metrics-port "${metrics[i]}" --redis "redis://127.0.0.1:$redis_port" --node-name "$name" \
        --proxy-from 127.0.0.1 "${node_options[@]}"
    backends+="    server $name 127.0.0.1:${nodes[i]} check"$'\n'
done
for i in "${!nodes[@]}"; do
    await $((i + 1)) "its listening socket and Redis" node_ready "node-$((i + 1))" "${metrics[i]}"
done

# haproxy: TCP mode, so TLS and WebSocket pass through as they are, after the PROXY header
# naming the player (send-proxy-v2; the checks send one too). The timeouts outlast the
# nodes' idle timeout (60 s, with a ping at half of it), so a quiet game is never cut here.
cat >"$folder/haproxy.cfg" <<CFG
global
    maxconn 5000
    stats socket "$folder/haproxy.sock" mode 600 level admin

defaults
    mode tcp
    maxconn 5000
    timeout connect 5s
    timeout client 2m
    timeout server 2m
    timeout check 2s

frontend players
    bind 127.0.0.1:$port
    default_backend nodes

# The checks only ask whether a node answers; on loopback its certificate is not verified.
backend nodes
    balance roundrobin
    option httpchk
    http-check send meth GET uri /zarvek-competitive/ws ver HTTP/1.1 hdr Host localhost hdr Connection Upgrade hdr Upgrade websocket hdr Sec-WebSocket-Version 13 hdr Sec-WebSocket-Key dGhlIHNhbXBsZSBub25jZQ==
    http-check expect status 101
    default-server send-proxy-v2 check-send-proxy check-ssl check-sni localhost verify none inter 1s fall 2 rise 1
$backends
CFG
launch haproxy haproxy -db -f "$folder/haproxy.cfg"
haproxy_index=$((${#pids[@]} - 1))
haproxy_ready() { listening "$port"; }
await "$haproxy_index" "its port $port" haproxy_ready

echo "Cluster on loopback (folder $folder):"
printf '  %-8s pid %-8s redis://127.0.0.1:%s, no persistence%s\n' redis "${pids[0]}" "$redis_port" \
    "$([[ -n ${ZARVEK_REDIS_PASSWORD:-} ]] && echo ', password from ZARVEK_REDIS_PASSWORD')"
for i in "${!nodes[@]}"; do
    printf '  %-8s pid %-8s wss://localhost:%s/zarvek-competitive/ws, metrics http://127.0.0.1:%s/metrics\n' \
        "node-$((i + 1))" "${pids[i + 1]}" "${nodes[i]}" "${metrics[i]}"
done
printf '  %-8s pid %-8s 127.0.0.1:%s, TCP round robin over %s node(s), PROXY protocol v2\n' haproxy "${pids[haproxy_index]}" \
    "$port" "${#nodes[@]}"
printf '  %-8s haproxy runtime API on %s (shutdown sessions server nodes/node-N drops its players)\n' control \
    "$folder/haproxy.sock"
echo "Players connect to wss://localhost:$port/zarvek-competitive/ws (Ctrl+C stops everything)"
echo "cluster ready"

# Runs until a signal or until any child ends by itself, which takes the rest down with it.
wait -n "${pids[@]}"
for i in "${!pids[@]}"; do
    if ! kill -0 "${pids[i]}" 2>/dev/null; then
        echo "run-cluster.sh: ${names[i]} (pid ${pids[i]}) ended; stopping the cluster" >&2
    fi
done
exit 1
