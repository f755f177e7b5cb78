#!/bin/sh
# Fails when a platform:: function is defined (a global text or weak symbol) both in the host
# executable and in App's library: the platform layer lives once, in libpelzu_platform.so.
# Usage: platform-once.sh <Pelzu> <libApp.so>
set -eu
[ $# -eq 2 ] || { echo "usage: $0 <Pelzu> <libApp.so>" >&2; exit 2; }
defined() {
    nm -C --defined-only "$1" | awk '$2 == "T" || $2 == "W" { $1 = ""; $2 = ""; sub(/^  /, ""); print }' |
        grep '^platform::' | sort -u
}
host=$(mktemp) app=$(mktemp)
trap 'rm -f "$host" "$app"' EXIT
defined "$1" >"$host"
defined "$2" >"$app"
# A binary without a symbol table proves nothing.
[ -s "$host" ] || { echo "no platform:: symbols found in $1 (stripped?)" >&2; exit 2; }
both=$(comm -12 "$host" "$app")
if [ -n "$both" ]; then
    echo "$(printf '%s\n' "$both" | wc -l) platform:: functions are defined in both $1 and $2:"
    printf '%s\n' "$both" | head -n 40
    exit 1
fi
echo "no platform:: function is defined in both"
