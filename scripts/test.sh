#!/usr/bin/env bash
# Installs what is missing, builds twice and runs every test in both builds
# (offscreen: no display needed): build/ with the usual compiler, build-asan/
# with clang, AddressSanitizer and UndefinedBehaviorSanitizer, where the fuzz
# targets also run a fixed number of inputs each. Exits non-zero when a test
# fails in either.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
"$here/scripts/build-sanitized.sh"
status=0
(cd "$here/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j2) ||
  status=1
(
  source "$here/scripts/sanitizer-env.sh"
  cd "$here/build-asan" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 900 -j2
) || status=1
exit $status
