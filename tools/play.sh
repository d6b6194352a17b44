#!/usr/bin/env bash
# Builds the game (installing what is missing) and starts it: in a window where a display
# exists, otherwise a headless run of the first level that prints what happened.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
# Install progress and build errors stay on the terminal; a failed build stops here.
if ! "$here/tools/build.sh" --target latchworks; then
  echo "play: the build failed (errors above); nothing to play." >&2
  exit 1
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$here/build/latchworks" "$@"
fi
# The demonstration keeps its progress in memory, so the player's own progress is untouched.
echo "No display found: playing level 1 headless (the hero's gate pin is tapped at 1.5 s)."
exec "$here/build/latchworks" run --no-save --level 1 --do "1.5 tap Levels/Level1/GatePin" \
  --until won --seconds 12 "$@"
