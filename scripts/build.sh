#!/usr/bin/env bash
# Configures and builds into build/ (Ninja, RelWithDebInfo).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Sources are globbed; make Qt's moc look again for files added since the last
# build (its own stamp does not notice them).
find build -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build build "$@"
