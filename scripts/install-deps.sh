#!/usr/bin/env bash
# Installs the Debian packages the program, its tests, benchmarks and the
# sanitizer build (clang with ASan, UBSan and libFuzzer, llvm-symbolizer) need,
# skipping those already present. Works as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev qt6-translations-l10n
  libgl-dev
  libjpeg62-turbo-dev libasound2-dev libsystemd-dev libbenchmark-dev libuemf-dev
  fonts-dejavu-core fonts-liberation
  xvfb xauth imagemagick libxcb1-dev dbus-daemon
  poppler-utils trayer xdotool openbox
  desktop-file-utils appstream dpkg-dev file systemd
  clang libclang-rt-14-dev llvm-14
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
