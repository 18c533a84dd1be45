#!/bin/sh
# Runs the given test program on a private X display with a window manager
# (openbox) and a notification area (trayer) beside it.
exec xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  openbox >/dev/null 2>&1 & wm=$!
  trayer --edge bottom --align right --widthtype request --height 24 --transparent false &
  tray=$!
  QT_QPA_PLATFORM=xcb "$0"; status=$?; kill $tray $wm 2>/dev/null; exit $status' "$1"
