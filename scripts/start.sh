#!/usr/bin/env bash
# Installs what building and running the program needs, builds the program
# and its help file (no tests, no benchmarks) and starts it. It keeps its
# settings and daily logs in the directory it is started from.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
source "$here/scripts/timed.sh"
timed "packages" "$here/scripts/install-deps.sh" program
timed "build" "$here/scripts/build.sh" --target ortavix ortavix_help
exec "$here/build/ortavix"
