#!/usr/bin/env bash
# One node against two nodes of one service, side by side, on this machine.
#
# Starts a throw-away Redis (127.0.0.1, a free port, no persistence, its password in a config file
# and a password file, never on a command line) and, when the server can use it and PostgreSQL 15 is
# installed, a throw-away PostgreSQL (127.0.0.1 only, a free port, scram-sha-256, the password in a
# password file); otherwise the nodes share one SQLite file in WAL mode, which works across
# processes of one machine. Then it runs zarn-okey-loadgen alternately on one node and on two
# (1, 2, 1, 2, ...), each run with the same clients and window, and prints each run's figures and
# the ratio two nodes / one node of the medians. The one-node runs are the plain server, without a
# bus. Everything it started is stopped when it ends, however it ends. It builds nothing.
#
# Usage: bench/server/cluster_bench.sh BUILD_DIR [--clients 2000] [--seconds 30] [--rounds 3]
#                                      [--think-ms 200] [--spread client|table] [--db sqlite|postgres]
#   BUILD_DIR holds server/zarn-okey-server and bench/server/zarn-okey-loadgen (a Release build).
set -euo pipefail

usage() {
    sed -n '/^# Usage:/,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
}

[[ $# -ge 1 ]] || usage
build=$1
shift
clients=2000
seconds=30
rounds=3
think=200
spread=client
store=auto
while [[ $# -gt 0 ]]; do
    case $1 in
        --clients) clients=$2 ;;
        --seconds) seconds=$2 ;;
        --rounds) rounds=$2 ;;
        --think-ms) think=$2 ;;
        --spread) spread=$2 ;;
        --db) store=$2 ;;
        *) usage ;;
    esac
    shift 2
done
server=$build/server/zarn-okey-server
loadgen=$build/bench/server/zarn-okey-loadgen
for program in "$server" "$loadgen"; do
    [[ -x $program ]] || { echo "cluster_bench: $program is not built" >&2; exit 2; }
done
server=$(realpath "$server")
loadgen=$(realpath "$loadgen")

work=$(mktemp -d "${TMPDIR:-/tmp}/zarn-cluster-bench.XXXXXX")
chmod 711 "$work"  # PostgreSQL's own user must reach its folder inside
redis_pid=""
pg_data=""
loadgen_pid=""

cleanup() {
    local status=$?
    trap - EXIT INT TERM
    if [[ -n $loadgen_pid ]] && kill -0 "$loadgen_pid" 2>/dev/null; then
        kill -TERM "$loadgen_pid" 2>/dev/null || true  # it stops its own servers
        for _ in $(seq 1 150); do
            kill -0 "$loadgen_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$loadgen_pid" 2>/dev/null || true
    fi
    if [[ -n $redis_pid ]]; then
        kill -TERM "$redis_pid" 2>/dev/null || true
        wait "$redis_pid" 2>/dev/null || true
    fi
    if [[ -n $pg_data ]]; then
        runuser -u postgres -- "$pg_bin/pg_ctl" -D "$pg_data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

secret() {
    head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n'
}

# --- Redis -------------------------------------------------------------------------------------
redis_port=$(free_port)
redis_password=$(secret)
umask 077
cat >"$work/redis.conf" <<EOF
bind 127.0.0.1
port $redis_port
protected-mode yes
requirepass $redis_password
save ""
appendonly no
dir $work
logfile $work/redis.log
EOF
printf '%s\n' "$redis_password" >"$work/bus.pw"
umask 022
redis-server "$work/redis.conf" &
redis_pid=$!
for _ in $(seq 1 100); do
    if [[ $(REDISCLI_AUTH=$redis_password redis-cli -h 127.0.0.1 -p "$redis_port" ping 2>/dev/null) == PONG ]]; then
        break
    fi
    sleep 0.1
done
[[ $(REDISCLI_AUTH=$redis_password redis-cli -h 127.0.0.1 -p "$redis_port" ping 2>/dev/null) == PONG ]] ||
    { echo "cluster_bench: Redis did not start" >&2; exit 1; }
echo "Redis $(redis-server --version | awk '{print $3}') pid $redis_pid on 127.0.0.1:$redis_port"

# --- The account store -------------------------------------------------------------------------
pg_bin=/usr/lib/postgresql/15/bin
if [[ $store == auto ]]; then
    store=sqlite
    help=$("$server" --help 2>/dev/null || true)
    if [[ -x $pg_bin/initdb && ${help,,} == *postgres* ]]; then
        store=postgres
    fi
fi
db_args=()
if [[ $store == postgres ]]; then
    pg_port=$(free_port)
    pg_password=$(secret)
    mkdir "$work/pg"
    umask 077
    printf '%s\n' "$pg_password" >"$work/pg/initpw"
    printf '127.0.0.1:%s:*:zarn:%s\n' "$pg_port" "$pg_password" >"$work/pgpass"
    umask 022
    chown -R postgres: "$work/pg"
    chmod 700 "$work/pg"
    runuser -u postgres -- "$pg_bin/initdb" -D "$work/pg/data" -U zarn --pwfile="$work/pg/initpw" \
        --auth=scram-sha-256 -E UTF8 >"$work/initdb.log" 2>&1 ||
        { cat "$work/initdb.log" >&2; exit 1; }
    rm -f "$work/pg/initpw"
    pg_data=$work/pg/data
    runuser -u postgres -- "$pg_bin/pg_ctl" -D "$pg_data" -l "$work/pg/log" -w \
        -o "-c listen_addresses=127.0.0.1 -c port=$pg_port -c unix_socket_directories=$work/pg" start >/dev/null
    export PGPASSFILE=$work/pgpass
    psql -h 127.0.0.1 -p "$pg_port" -U zarn -d postgres -qAt -c 'CREATE DATABASE zarn' >/dev/null
    db_args=(--db "postgresql://zarn@127.0.0.1:$pg_port/zarn")
    echo "PostgreSQL $("$pg_bin/postgres" --version | awk '{print $3}') on 127.0.0.1:$pg_port"
else
    echo "account store: one SQLite file per run, shared by the nodes (WAL mode)"
fi

# --- The runs ----------------------------------------------------------------------------------
echo "clients $clients, window $seconds s, think $think ms, spread $spread, $rounds rounds of 1 node then 2"
results=$work/results
: >"$results"
run=0
for round in $(seq 1 "$rounds"); do
    for nodes in 1 2; do
        run=$((run + 1))
        args=(--server "$server" --clients "$clients" --seconds "$seconds" --think-ms "$think" "${db_args[@]}")
        if [[ $nodes -gt 1 ]]; then
            args+=(--nodes "$nodes" --bus "redis://127.0.0.1:$redis_port" --bus-password-file "$work/bus.pw"
                --bus-pid "$redis_pid" --spread "$spread")
        fi
        echo
        echo "=== run $run (round $round): $nodes node(s) ==="
        "$loadgen" "${args[@]}" >"$work/run$run.log" 2>&1 &
        loadgen_pid=$!
        status=0
        wait "$loadgen_pid" || status=$?
        loadgen_pid=""
        cat "$work/run$run.log"
        if [[ $status -ne 0 ]]; then
            echo "cluster_bench: run $run failed ($status)" >&2
            exit 1
        fi
        echo "run=$run $(grep '^summary ' "$work/run$run.log" | cut -d' ' -f2-)" >>"$results"
        # A stopped node's description stays on the bus for three seconds: the next run starts
        # after that, and the machine has settled a little.
        sleep 5
    done
done

# --- The table ---------------------------------------------------------------------------------
# Both reports read the runs' "summary key=value" lines through this.
# shellcheck disable=SC2016  # awk code, expanded by awk
awk_field='
function field(name,   k, pair) {
    for (k = 1; k <= NF; ++k) {
        split($k, pair, "=")
        if (pair[1] == name) return pair[2]
    }
    return ""
}

'
echo
echo "| run | nodes | moves/s | p99 | p99 relayed | servers CPU (per node) | Redis CPU | generator CPU | machine busy | load 1 min |"
echo "|---|---|---|---|---|---|---|---|---|---|"
awk "$awk_field"'
{
    nodes = field("nodes")
    relayed = field("relayed_p99_ms") == "-" ? "—" : field("relayed_p99_ms") " ms"
    per = nodes > 1 ? " (" field("node_cpu_pct") ")" : ""
    bus = nodes > 1 ? field("bus_cpu_pct") " %" : "—"
    printf "| %s | %s | %s | %s ms | %s | %s %%%s | %s | %s %% | %s %% | %s → %s |\n", field("run"), nodes,
        field("moves_per_s"), field("p99_ms"), relayed, field("servers_cpu_pct"), per, bus,
        field("loadgen_cpu_pct"), field("machine_busy_pct"), field("load_start"), field("load_end")
}' "$results"

echo
awk "$awk_field"'
function median(list, n,   sorted, k, j, t) {
    for (k = 1; k <= n; ++k) sorted[k] = list[k]
    for (k = 1; k <= n; ++k)
        for (j = k + 1; j <= n; ++j)
            if (sorted[j] < sorted[k]) { t = sorted[k]; sorted[k] = sorted[j]; sorted[j] = t }
    return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
}
{
    n = field("nodes")
    k = ++count[n]
    moves[n, k] = field("moves_per_s"); p99[n, k] = field("p99_ms"); cpu[n, k] = field("servers_cpu_pct")
}
END {
    for (n = 1; n <= 2; ++n) {
        for (k = 1; k <= count[n]; ++k) { m[k] = moves[n, k]; p[k] = p99[n, k]; c[k] = cpu[n, k] }
        mm[n] = median(m, count[n]); mp[n] = median(p, count[n]); mc[n] = median(c, count[n])
        printf "median, %d node(s) over %d runs: %.0f moves/s, p99 %.3f ms, servers CPU %.1f %% of one core\n",
            n, count[n], mm[n], mp[n], mc[n]
    }
    if (mm[1] > 0 && mp[1] > 0 && mc[1] > 0)
        printf "ratio 2 nodes / 1 node of the medians: moves/s %.2f, p99 %.2f, servers CPU %.2f\n",
            mm[2] / mm[1], mp[2] / mp[1], mc[2] / mc[1]
}' "$results"
