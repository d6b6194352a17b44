#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/, with warnings
# as errors (the test command and CI build this way).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/tools/setup.sh"
gen=()
command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
cache="$here/build/CMakeCache.txt"
if [ ! -f "$cache" ]; then
  echo "Configuring build/ ..."
  cmake -S "$here" -B "$here/build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLATCHWORKS_WERROR=ON >/dev/null
elif ! grep -q '^LATCHWORKS_WERROR:BOOL=ON$' "$cache"; then
  cmake -S "$here" -B "$here/build" -DLATCHWORKS_WERROR=ON >/dev/null
fi
cmake --build "$here/build" --parallel "$(nproc)" "$@"
