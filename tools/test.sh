#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/tools/build.sh"
cd "$here/build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
