#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs every test.
#   tools/test.sh              the normal build in build/
#   tools/test.sh --sanitize   the tests built with AddressSanitizer and UndefinedBehaviorSanitizer
#                              in build-san/ (any finding fails its test), plus a short fuzz run
#                              of the scene loader when clang is there
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = "--sanitize" ]; then
  "$here/tools/setup.sh"
  out="$here/build-san"
  gen=()
  command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
  launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  if [ ! -f "$out/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$out" "${gen[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DLATCHWORKS_SANITIZE=ON -DLATCHWORKS_BENCH=OFF >/dev/null
  fi
  cmake --build "$out" --parallel "${JOBS:-$(nproc)}"
  cd "$out"
  # Leaks are not looked for: class-level slots and caches live until the program ends.
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure --parallel "${JOBS:-$(nproc)}" --timeout 600
  if command -v clang++ >/dev/null 2>&1; then
    "$here/tools/fuzz.sh" "${FUZZ_SECONDS:-60}"
  fi
  exit 0
fi
"$here/tools/build.sh"
cd "$here/build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
