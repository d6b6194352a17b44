#!/bin/sh
# Times the level checker over every level: plays, plays a second and the whole run.
#   bench/check_levels.sh [BUILD_DIR] [JOBS]      (default: build, one process a core)
# The checker plays headless at full speed with drawing off; the figures come from its JSON
# report, which is left in BUILD_DIR/check-bench.json.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
jobs=${2:-$(nproc)}
report="$build/check-bench.json"
start=$(date +%s.%N)
status=0
"$build/latchworks" check --quiet --jobs "$jobs" --json "$report" >/dev/null || status=$?
end=$(date +%s.%N)
python3 - "$report" "$start" "$end" "$status" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
wall = float(sys.argv[3]) - float(sys.argv[2])
print(f"levels: {len(r['levels'])}, plays: {r['plays']} ({r['simulated']} simulated), "
      f"processes: {r['jobs']}")
for l in r["levels"]:
    print(f"  level {l['level']:2}: {l['plays']:4} plays, {l['simulated']:4} simulated, "
          f"{l['seconds']:6.2f} s, {len(l['warnings'])} warnings")
print(f"checker: {r['seconds']:.2f} s, {r['playsPerSecond']:.1f} simulated plays a second; "
      f"whole run with start-up: {wall:.2f} s; exit status {sys.argv[4]}")
PY
