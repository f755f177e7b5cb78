#!/bin/sh
# Builds the check-round benchmark (Release, no sanitizers) and runs it in a
# network namespace of its own: loopback answers, 192.0.2.0/24 has no route,
# and 198.18.0.0/15 leads into a link (dummy, or veth) where every ping goes unanswered
# until its time-out. Nothing can leave the namespace.
# Arguments: devices (default 10000).
set -eu
cd "$(dirname "$0")/../.."
BUILD="${PELZU_BENCH_BUILD_DIR:-build/bench}"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELZU_BUILD_TESTS=OFF -DPELZU_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" --target bench_check_round

if [ "$(id -u)" -eq 0 ]; then
    NS="unshare --net"
else
    NS="unshare --net --map-root-user"
fi
# shellcheck disable=SC2086
exec $NS sh -c '
    ip link set lo up
    echo "0 2147483647" > /proc/sys/net/ipv4/ping_group_range
    export PELZU_ISOLATED_NETNS=$(stat -L -c %i /proc/self/ns/net)
    ulimit -n 1024
    QT_QPA_PLATFORM=offscreen exec "$0" "$@"
' "$BUILD/bench/check_round/bench_check_round" "$@"
