#!/bin/sh
# Runs a test program on an X server of its own, under a window manager when openbox is installed.
# Exits with 77 (skipped) only when no X server can be started.
program="$1"
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is not installed"; exit 77; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
manager=
if command -v openbox >/dev/null 2>&1; then
  manager=openbox
else
  echo "openbox is not installed: the test runs without a window manager"
fi
HOME="$home" XDG_CONFIG_HOME="$home" QT_QPA_PLATFORM=xcb OSTREL_TEST_WINDOW_MANAGER=$manager \
  timeout 80 xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    touch "$HOME/started"
    if [ -n "$OSTREL_TEST_WINDOW_MANAGER" ]; then "$OSTREL_TEST_WINDOW_MANAGER" >/dev/null 2>&1 & fi
    "$0"' "$program"
status=$?
if [ "$status" -ne 0 ] && [ ! -e "$home/started" ]; then
  echo "no X server could be started"
  exit 77
fi
exit "$status"
