#!/usr/bin/env bash
# What a box meets while nobody watches, tried on `seansor --play` with the demo show under a
# Russian locale: a FIFO among the playlist's files, the clips' folder renamed away for ten
# seconds (a content update), and the process stopped for ten seconds across a scheduled
# second (a stalled machine). The show must leave the FIFO out, come back by itself, play the
# next scheduled repetition, and end cleanly on SIGTERM. About three minutes.
set -uo pipefail
bin=${1:?usage: outage-run.sh BINDIR DEMODIR}
demo=$(cd "${2:?usage: outage-run.sh BINDIR DEMODIR}" && pwd)
work=$(mktemp -d)
mkdir -m 700 "$work/xdg"
clips=$work/clips
mkdir "$clips"
cp "$demo"/*.mp4 "$clips/"
mkfifo "$clips/pipe.mp4"
# The demo's playlist on the copies, with the FIFO as one more loop file.
sed -e "s|'$demo/|'$clips/|" "$demo/demo.apl" | awk -v fifo="$clips/pipe.mp4" '
$1 == ">" && !done {
    print "    item"; print "      Active = True"; print "      Caption = '\''pipe'\''"
    print "      FileName = '\''" fifo "'\''"; print "      Duration = 0.000069444444444444"
    print "    end"; done = 1
}
{ print }' >"$work/show.apl"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
player=
trap 'kill $xvfb $player 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
DISPLAY=:$(cat "$work/display") XDG_RUNTIME_DIR=$work/xdg QT_QPA_PLATFORM=xcb \
    LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 SEANSOR_INI=$work/seansor.ini XDG_STATE_HOME=$work \
    "$bin/seansor" --play "$work/show.apl" --trace >"$work/trace.txt" 2>"$work/stderr.txt" &
player=$!

second() { echo $((10#$(date +%S))); }
wait_second() { # until the second of the minute is $1
    while (($(second) != $1)); do sleep 0.2; done
}
status=0
check() { # what, condition
    if eval "$2"; then echo "ok    $1"; else echo "FAIL  $1"; status=1; fi
}

sleep 3
wait_second 2
echo "$(date +%T) clips' folder renamed away for 10 s"
mv "$clips" "$clips.away"
sleep 10
mv "$clips.away" "$clips"
back=$(date +%T)
echo "$back clips' folder back"
wait_second 24
echo "$(date +%T) player stopped for 10 s"
kill -STOP $player
sleep 10
kill -CONT $player
stall_end=$(date +%s)
echo "$(date +%T) player going again"
next=$(date -d "@$((stall_end - 10#$(date -d "@$stall_end" +%S) + 60 + 30))" +%H:%M:%S)
wait_second 40
sleep 60
kill -TERM $player
wait $player
exit_status=$?
player=

trace=$work/trace.txt
check "the FIFO is left out and reported" \
    "grep -q 'pipe.mp4' '$work/stderr.txt' && ! grep -q ' play pipe$' '$trace'"
check "the loop comes back by itself after the folder returns" \
    "awk -v back='$back' '\$1 >= back && \$2 == \"resumed\" { r = 1 } r && \$2 == \"frame\" { f = 1 } END { exit !f }' '$trace'"
check "the scheduled repetition after the stall plays ($next)" \
    "awk -v next_='$next' 'index(\$0, \"alarm \" next_) { a = 1; next } a && /play По расписанию/ { p = 1; next } p && \$2 == \"frame\" { f = 1 } END { exit !f }' '$trace'"
check "SIGTERM ends it with status 0 ($exit_status)" "((exit_status == 0))"
check "the trace ends with stop" "[[ \$(tail -n 1 '$trace' | awk '{ print \$2 }') == stop ]]"
if ((status)) || [[ -n ${SEANSOR_KEEP_TRACE:-} ]]; then
    echo "--- trace"; cat "$trace"; echo "--- stderr"
    cat "$work/stderr.txt"
fi
exit $status
