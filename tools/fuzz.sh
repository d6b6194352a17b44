#!/usr/bin/env bash
# Fuzzes the scene loader under AddressSanitizer and UndefinedBehaviorSanitizer for a bounded
# time: tools/fuzz.sh [SECONDS] (default 60). Builds build-fuzz/ with clang; the corpus starts
# from every JSON file in content/ and grows in build-fuzz/corpus; findings land in
# build-fuzz/findings/ and the script exits non-zero.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
# tools/test.sh --sanitize passes its own clang build here.
out="${LATCHWORKS_FUZZ_BUILD:-$here/build-fuzz}"
gen=()
command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f "$out/CMakeCache.txt" ]; then
  CXX=clang++ cmake -S "$here" -B "$out" "${gen[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLATCHWORKS_FUZZ=ON -DLATCHWORKS_TESTS=ON -DLATCHWORKS_BENCH=OFF >/dev/null
fi
cmake --build "$out" --target fuzz_scene_loader --parallel "${JOBS:-$(nproc)}"
mkdir -p "$out/corpus" "$out/findings"
find "$here/content" -name '*.json' -size -64k -exec cp -n {} "$out/corpus/" \;
cd "$out/findings"
# Leaks are not looked for (the app lives for the whole run), nor libstdc++'s stable_sort buffer
# (a false new/free mismatch under clang).
ASAN_OPTIONS=detect_leaks=0:alloc_dealloc_mismatch=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "$out/tests/fuzz_scene_loader" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 "$out/corpus"
