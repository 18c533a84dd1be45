#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (offscreen: no display
# needed). Exits non-zero when a test fails.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
cd "$here/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j2
