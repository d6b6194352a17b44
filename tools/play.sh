#!/usr/bin/env bash
# Builds the game (installing what is missing) and starts it: in a window where a display
# exists, otherwise a headless run of the first level that prints what happened.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/tools/build.sh" --target latchworks >/dev/null
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$here/build/latchworks" "$@"
fi
echo "No display found: playing level 1 headless."
exec "$here/build/latchworks" run --level 1 --seconds 12 --report - "$@"
