#!/bin/sh
# Starts the real program on an X server of its own and checks the title of its main window.
# The program prints the title once its event loop runs and then closes (OSTREL_SELF_TEST_EXIT).
program="$1"
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is not installed"; exit 77; }
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
title=$(XDG_CONFIG_HOME="$config" HOME="$config" OSTREL_SELF_TEST_EXIT=1 QT_QPA_PLATFORM=xcb \
        timeout 60 xvfb-run -a "$program" 2>/dev/null)
status=$?
echo "title: $title (exit $status)"
[ "$status" -eq 0 ] && [ "$title" = "新規ﾌｧｲﾙ - Ostrel合成" ]
