#!/usr/bin/env bash
# Installs the Debian packages that are missing, as root or through sudo.
#   install-deps.sh program   what building and running the program needs
#   install-deps.sh           that and what the tests, benchmarks and the
#                             sanitizer build need (clang with ASan, UBSan and
#                             libFuzzer, llvm-symbolizer)
set -euo pipefail

program_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev qt6-translations-l10n
  libgl-dev
  libjpeg62-turbo-dev libasound2-dev libsystemd-dev libuemf-dev libmosquitto-dev libmicrohttpd-dev
  fonts-dejavu-core fonts-liberation
)
test_packages=(
  libbenchmark-dev
  xvfb xauth imagemagick libxcb1-dev dbus-daemon
  poppler-utils trayer xdotool openbox
  desktop-file-utils appstream dpkg-dev file systemd
  clang libclang-rt-14-dev llvm-14
  mosquitto mosquitto-clients openssl
  prometheus chromium
)

case "${1:-everything}" in
program) packages=("${program_packages[@]}") ;;
everything) packages=("${program_packages[@]}" "${test_packages[@]}") ;;
*)
  echo "usage: $0 [program]" >&2
  exit 2
  ;;
esac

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
