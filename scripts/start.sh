#!/usr/bin/env bash
# Installs what is missing, builds and starts the program. It keeps its
# settings and daily logs in the directory it is started from.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
exec "$here/build/ortavix"
