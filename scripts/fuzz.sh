#!/usr/bin/env bash
# Runs the fuzz targets of the sanitizer build, each for as long as asked.
#   scripts/fuzz.sh [SECONDS] [NAME...]   (default: 60 s each, every target)
# NAME is a file name of fuzz/ without .cpp, such as settings_record. New
# inputs go to build-asan/fuzz/found/NAME, crashes to build-asan/fuzz/artifacts;
# copy an input worth keeping into fuzz/corpus/NAME.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$here"/fuzz/*.cpp; do names+=("$(basename "$f" .cpp)"); done
fi
"$here/scripts/build-sanitized.sh" "${names[@]/#/fuzz_}"
source "$here/scripts/sanitizer-env.sh"
export QT_QPA_PLATFORM=offscreen
status=0
for name in "${names[@]}"; do
  echo "== $name: ${seconds}s"
  found="$here/build-asan/fuzz/found/$name"
  mkdir -p "$found" "$here/build-asan/fuzz/artifacts"
  "$here/build-asan/fuzz/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$here/build-asan/fuzz/artifacts/$name-" \
    "$found" "$here/fuzz/corpus/$name" || status=1
done
exit $status
