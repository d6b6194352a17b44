#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs every test.
#   tools/test.sh              the normal build in build/
#   tools/test.sh --sanitize   the tests built with AddressSanitizer and UndefinedBehaviorSanitizer
#                              in build-san/ (any finding fails its test), with clang when it is
#                              there, then a short fuzz run of the scene loader (FUZZ_SECONDS)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = "--sanitize" ]; then
  "$here/tools/setup.sh" --sanitize
  out="$here/build-san"
  gen=()
  command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
  launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # With clang one build serves the tests and the fuzz target (gcc's AddressSanitizer reports
  # two of our tests falsely, where clang's does not).
  fuzz=OFF
  command -v clang++ >/dev/null 2>&1 && fuzz=ON
  if [ ! -f "$out/CMakeCache.txt" ]; then
    if [ "$fuzz" = ON ]; then export CXX=clang++; fi
    cmake -S "$here" -B "$out" "${gen[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DLATCHWORKS_SANITIZE=ON -DLATCHWORKS_FUZZ="$fuzz" -DLATCHWORKS_BENCH=OFF >/dev/null
  fi
  cmake --build "$out" --parallel "${JOBS:-$(nproc)}"
  # Leaks are not looked for: class-level slots and caches live until the program ends. The
  # standard library's stable_sort buffer trips clang's new/free pairing check falsely.
  (cd "$out" && ASAN_OPTIONS=detect_leaks=0:alloc_dealloc_mismatch=0 \
    UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure --parallel "${JOBS:-$(nproc)}" --timeout 600)
  if [ -f "$out/tests/fuzz_scene_loader" ] || grep -q 'LATCHWORKS_FUZZ:BOOL=ON' "$out/CMakeCache.txt"; then
    LATCHWORKS_FUZZ_BUILD="$out" "$here/tools/fuzz.sh" "${FUZZ_SECONDS:-60}"
  fi
  exit 0
fi
"$here/tools/build.sh"
cd "$here/build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
