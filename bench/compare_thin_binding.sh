#!/usr/bin/env bash
# Whole-process wall time of our drop scene (bench_drop_process) against a thin ctypes binding
# over the same Box2D (thin_binding/drops.py), N = 300, 1000, 3000, interleaved rounds; then the
# in-process figures of bench_physics (EngineDrops against RawBox2DDrops).
# usage: [SIZES="300 1000"] bench/compare_thin_binding.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
rounds=${2:-7}
ours=("$build/bench/bench_drop_process")
binding=(python3 "$here/thin_binding/drops.py" "$build/bench/libthin_box2d.so")
read -ra sizes <<<"${SIZES:-300 1000 3000}"
for f in "${ours[0]}" "${binding[2]}" "$build/bench/bench_physics"; do
  [ -e "$f" ] || { echo "missing $f: build with LATCHWORKS_BENCH on" >&2; exit 1; }
done

# Seconds of wall time of one run of the command given.
wall() {
  local t0 t1
  t0=$(date +%s.%N)
  "$@" >/dev/null
  t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc -l
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
declare -A times
for ((r = 1; r <= rounds; ++r)); do
  for n in "${sizes[@]}"; do
    # Alternate which goes first so neither always runs on a warmer machine.
    if ((r % 2)); then
      times[ours$n]+="$(wall "${ours[@]}" "$n") "
      times[bind$n]+="$(wall "${binding[@]}" "$n") "
    else
      times[bind$n]+="$(wall "${binding[@]}" "$n") "
      times[ours$n]+="$(wall "${ours[@]}" "$n") "
    fi
  done
done
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "Whole process, 600 steps, median of $rounds interleaved rounds:"
printf '  %5s  %12s  %15s  %14s\n' N "ours (ms)" "binding (ms)" "ours/binding"
for n in "${sizes[@]}"; do
  o=$(tr ' ' '\n' <<<"${times[ours$n]}" | grep . | median)
  b=$(tr ' ' '\n' <<<"${times[bind$n]}" | grep . | median)
  printf '  %5d  %12.1f  %15.1f  %14.2f\n' "$n" "$(bc -l <<<"$o * 1000")" \
    "$(bc -l <<<"$b * 1000")" "$(bc -l <<<"$o / $b")"
done
echo
echo "In process (bench_physics, 5 repetitions), stepping only:"
filter=$(IFS="|"; echo "${sizes[*]}")
"$build/bench/bench_physics" --benchmark_filter="Drops/($filter)$" --benchmark_repetitions=5 2>/dev/null |
  sed -n '/medians of every run/,$p' | tail -n +2
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
