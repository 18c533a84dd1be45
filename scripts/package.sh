#!/usr/bin/env bash
# Builds the Debian package into build/packages/ and prints its path.
# Install it with: sudo apt install ./build/packages/ortavix_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh --target ortavix_installables
rm -rf build/packages
(cd build && cpack -G DEB -B packages >/dev/null)
ls build/packages/ortavix_*.deb
