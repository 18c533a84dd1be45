#!/usr/bin/env bash
# Configures and builds into build-asan/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (any report ends the program), and the libFuzzer
# targets of fuzz/. No benchmarks: their timings would mean nothing here.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# The library is instrumented for the fuzzers' coverage; only the fuzz
# targets link libFuzzer's main().
cmake -S . -B build-asan -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
  -DCMAKE_CXX_FLAGS="$sanitize -fsanitize=fuzzer-no-link" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
  -DORTAVIX_BENCHMARKS=OFF -DORTAVIX_FUZZ=ON >/dev/null
find build-asan -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build build-asan "$@"
