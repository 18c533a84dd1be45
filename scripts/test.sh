#!/usr/bin/env bash
# Installs what is missing, builds twice and runs every test in both builds
# (offscreen: no display needed): build/ with the usual compiler, build-asan/
# with clang, AddressSanitizer and UndefinedBehaviorSanitizer, where the fuzz
# targets also run a fixed number of inputs each. Exits non-zero when a test
# fails in either.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
source "$here/scripts/timed.sh"
timed "packages" "$here/scripts/install-deps.sh"
timed "build" "$here/scripts/build.sh"
timed "sanitizer build" "$here/scripts/build-sanitized.sh"
status=0
run_tests() {
  (cd "$here/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j2)
}
run_sanitized_tests() {
  (
    source "$here/scripts/sanitizer-env.sh"
    cd "$here/build-asan" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 900 -j2
  )
}
timed "tests" run_tests || status=1
timed "sanitizer tests" run_sanitized_tests || status=1
exit $status
