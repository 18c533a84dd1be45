#!/usr/bin/env bash
# Takes docs/screenshot.png: the program emulating, on a private X display
# with a window manager (Xvfb, openbox, xdotool, imagemagick).
#   scripts/screenshot.sh [output.png]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$here/docs/screenshot.png}")"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" --target ortavix
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Runs inside xvfb-run: the window manager, then the program in an empty
# working directory (default settings), emulation switched on by its toolbar
# button.
cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
program=$1 workdir=$2 shot=$3
openbox >/dev/null 2>&1 &
wm=$!
sleep 1 # a window mapped before the manager runs may stay unmanaged
(cd "$workdir" && QT_QPA_PLATFORM=xcb exec "$program") &
app=$!
trap 'kill $app $wm 2>/dev/null || true' EXIT
window=$(xdotool search --sync --onlyvisible --name "^Ortavix универсальный" | head -n 1)
xdotool windowactivate --sync "$window"
sleep 1
# "Эмуляция ( вкл / выкл )": the toolbar button at 296, 8 (41 x 41), below
# the 18-pixel menu bar.
xdotool mousemove --window "$window" 316 46 click 1 mousemove 0 0
sleep 12 # let the five waves cross the chart
import -window "$window" -frame "png:$shot"
INSIDE

mkdir -p "$work/run"
xvfb-run -a -s "-screen 0 1024x600x24" \
  bash "$work/inside.sh" "$here/build/ortavix" "$work/run" "$work/shot.png"
mkdir -p "$(dirname "$out")"
convert "$work/shot.png" -strip "$out"
echo "$out"
