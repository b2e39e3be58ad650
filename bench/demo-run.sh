#!/usr/bin/env bash
# Runs `seansor --play` on the demo show on a virtual display for MINUTES (10 by default),
# ends it with SIGTERM, and checks its trace: every scheduled interrupt on time, the
# interrupted clip back after it, no black frame after the first picture, a clean exit.
set -uo pipefail
bin=${1:?usage: demo-run.sh BINDIR DEMO.apl [MINUTES]}
demo=${2:?usage: demo-run.sh BINDIR DEMO.apl [MINUTES]}
minutes=${3:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/xdg"

echo "demo show for $minutes min on a virtual display..."
# Our own X server, so that SIGTERM goes to the player alone and its exit status is its own.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
DISPLAY=:$(cat "$work/display") XDG_RUNTIME_DIR=$work/xdg QT_QPA_PLATFORM=xcb \
    SEANSOR_INI=$work/seansor.ini XDG_STATE_HOME=$work \
    timeout --preserve-status -s TERM "$((minutes * 60))" "$bin/seansor" --play "$demo" --trace \
    >"$work/trace.txt" 2>"$work/stderr.txt"
exit_status=$?
if [[ -n ${SEANSOR_KEEP_TRACE:-} ]]; then cp "$work/trace.txt" "$SEANSOR_KEEP_TRACE"; fi

awk -v limit=100 -v lates_file="$work/lates.txt" -v cuts_file="$work/cuts.txt" '
function ms(t,   p) { split(t, p, ":"); return ((p[1] * 60 + p[2]) * 60 + p[3]) * 1000 }
{ now = ms($1) }
$2 == "picture" && !picture { picture = 1 }
$2 == "black" && picture { black++ }
$2 == "play" {
    caption = substr($0, index($0, "play ") + 5)
    if (alarm_at >= 0 && caption == "По расписанию") { scheduled = 1 }
    else if (resume_expected != "") {
        resumes++
        if (caption != resume_expected) { wrong_resume++; print "after the interrupt came " caption ", not " resume_expected }
        resume_expected = ""
    }
    if (caption != "По расписанию") last_loop = caption
    if (ended >= 0) { cut_start = ended; ended = -1 }
}
$2 == "alarm" { alarm_at = ms($3); alarms++; interrupted = last_loop }
$2 == "frame" {
    if (alarm_at >= 0) {
        late = now - alarm_at; print late > lates_file
        if (late > max_late) max_late = late
        if (late > limit) { print "late interrupt at " $1 ": " late " ms" ; too_late++ }
        alarm_at = -1
    } else if (cut_start >= 0) { print now - cut_start > cuts_file; ncuts++; cut_start = -1 }
}
$2 == "end" {
    ended = now
    if (scheduled) { resume_expected = interrupted; scheduled = 0 }
}
$2 == "stop" { stopped = 1 }
BEGIN { alarm_at = -1; ended = -1; cut_start = -1 }
END {
    printf "scheduled interrupts: %d, worst %d ms from the alarm second to the first frame, %d later than %d ms\n", alarms, max_late, too_late, limit
    printf "loop back to the interrupted clip: %d of %d right\n", resumes - wrong_resume, resumes
    printf "cuts between loop clips: %d\n", ncuts
    printf "black frames after the first picture: %d\n", black
    printf "clean shutdown: %s\n", stopped ? "yes" : "no"
    exit (alarms == 0 || too_late || wrong_resume || black || !stopped) ? 1 : 0
}' "$work/trace.txt"
status=$?
echo "seansor exit status after SIGTERM: $exit_status"
((exit_status == 0)) || status=1
median() { [[ -s $1 ]] && sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "median from the alarm second to the first frame: $(median "$work/lates.txt") ms"
echo "median from the end of a loop clip to the next first frame: $(median "$work/cuts.txt") ms"
reports=$(cat "$work/stderr.txt")
if [[ -n $reports ]]; then
    echo "stderr:"
    echo "$reports"
fi
exit $status
