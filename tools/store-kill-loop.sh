#!/usr/bin/env bash
# Kills the game with SIGKILL at random moments while it writes progress, again and again, and
# checks after every kill that no acknowledged value was lost and the store was never damaged.
#   tools/store-kill-loop.sh [CYCLES] (default 200; builds first when build/latchworks is missing)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cycles="${1:-200}"
game="$here/build/latchworks"
[ -x "$game" ] || "$here/tools/build.sh" --target latchworks
data="$(mktemp -d "${TMPDIR:-/tmp}/latchworks-kill-XXXXXX")"
trap 'rm -rf "$data"' EXIT

read_counter() {
  "$game" run --data-dir "$data" --scene Example --seconds 0 --report - 2>/dev/null |
    sed -n 's/^ *"COUNTER": \([0-9]*\),\{0,1\}$/\1/p' | head -1
}

acked=0
killed=0
for ((i = 1; i <= cycles; i++)); do
  # Each run stores COUNTER=i at start-up and then plays on; the kill lands anywhere in between.
  # A level run takes about 0.2 s: most kills land during start-up, the store's writes or play.
  "$game" run --data-dir "$data" --level 1 --seconds 2 --set "COUNTER=$i" \
    --set "NOTE=run $i" >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '0.%03d' $((RANDOM % 200)))"
  kill -9 "$pid" 2>/dev/null || true
  status=0
  { wait "$pid"; } 2>/dev/null || status=$?
  if [ "$status" -eq 0 ]; then acked=$i; else killed=$((killed + 1)); fi
  value="$(read_counter)"
  value="${value:-0}"
  if [ "$value" -lt "$acked" ] || [ "$value" -gt "$i" ]; then
    echo "cycle $i: COUNTER is $value, but $acked was acknowledged" >&2
    exit 1
  fi
  if ls "$data" | grep -q damaged; then
    echo "cycle $i: the store was set aside as damaged:" >&2
    ls -la "$data" >&2
    exit 1
  fi
  acked=$value
done
echo "store-kill-loop: $cycles runs, $killed killed before they ended; no acknowledged value lost, no damaged store"
