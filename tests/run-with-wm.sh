#!/usr/bin/env bash
# Runs a command on the X display in $DISPLAY under Debian's icewm, as on an operator's
# desktop: windows get frames, stacking follows the window manager's rules. The window
# manager is ready once it has claimed the screen (given up to 30 s on a busy machine), and it
# goes when the command ends.
set -uo pipefail
home=$(mktemp -d)
HOME=$home icewm >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null; wait $wm 2>/dev/null; rm -rf "$home"' EXIT
for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "run-with-wm: icewm did not start" >&2
    exit 1
fi
"$@"
