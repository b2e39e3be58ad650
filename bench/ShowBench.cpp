// The show in a real window, measured from the outside of the sequencer:
//   accuracy [N]     N alarms three seconds apart: from the start of each alarm's second to the
//                    scheduled clip's first frame (mpv's playback-restart) and to its picture
//                    drawn in the window
//   cuts [N]         N loop transitions of 1 s clips: from the end of one clip to the next
//                    clip's first frame and to its picture drawn, the last frame's extra hold,
//                    and every black frame drawn after the first picture
//   memory [N] [M]   resident size after M and after N transitions of 0.2 s clips (each the
//                    median of ten readings over the 100 transitions before it)
//   prepare [N] [M]  the show preparing the next file ahead beside the show that does not,
//                    each half with a fresh player, every figure beside its goal:
//                    - 20 alarms five seconds apart (the scheduled file is prepared three
//                      seconds before its second): alarm second -> picture drawn
//                    - 20 cuts: the last frame's extra hold, and black frames
//                    - CPU over 60 s of a looped 10 s 1080p H.264 clip in a 1280x720 window:
//                      `seansor --play` and the `mpv` program with the engine's options, each
//                      a whole process read from /proc/<pid>/stat; the show alone (the `play`
//                      helper below) preparing on and off; and `seansor` stopped, idle for 30 s
//                    - resident size after M and after N transitions of 0.2 s clips, the two
//                      halves in processes of their own, run at once
//                    N and M default to 3,000 and 1,000: about 18 minutes in all, 11 of them
//                    the memory halves (10,000 transitions take about 35 minutes).
//   report           the report folder on (the play log, status.json on every change, the
//                    heartbeat, and screen.png every second instead of every 5 minutes) beside
//                    off, preparing on in both: the alarm and cut figures of prepare, their
//                    medians' difference (goal: at most 1 ms worse, no black frame), and what
//                    one picture costs the GUI thread (goal: at most 10 ms)
//   play LIST INI    helper of prepare: plays LIST in the video window placed by INI until killed
// Run it on a display (xvfb-run does). Prints medians and the worst case. For the memory run,
// SEANSOR_BENCH_CLIP_MSECS sets the clips' length and SEANSOR_BENCH_HEADLESS drops the window;
// SEANSOR_BENCH_PREPARE=0 turns preparing off for memory and play, and
// SEANSOR_BENCH_WINDOW_LEFT moves memory's window.
//
// The hold at a cut. The end of a clip that mpv reports (the trace's "end", which cuts times
// from) comes as the last frame goes on screen, a few ms before it is drawn, and at times the
// next clip replaces that frame before it is drawn at all. So the hold is timed from the frames
// themselves: the clips mark their last two frames in the centre, and the extra hold is the time
// from the first drawing of the last marked frame drawn to the next clip's first picture, less
// the one frame interval (40 ms at 25 fps) that frame is owed. 0 is a cut on the beat, a
// negative hold a frame cut short, 40 ms a frame shown twice.
//
// CPU beside mpv. The mpv program gets what the engine sets on a display: no configuration,
// the engine's hardware decoding and sound choices (from the same look at the box), no hwdec
// interop, keepaspect on black, no OSC or input bindings; it draws with vo=gpu through OpenGL on
// the display's renderer, as the engine draws through the video window's OpenGL context, in a
// window of the same size and place, and opens the file anew each round (--loop-playlist) as
// the show does. The two run one after the other, alone, each read as a whole process. Debian's
// mpv reaches OpenGL on X11 only through EGL, which under Xvfb leaves copying each frame to the
// X server, while Qt's GLX does that copy in the process; so the ratio is printed twice: for
// the processes alone, and with each one's span of X server time added.
//
// Goals of the prepared start and cut: instant means within a frame of 25 fps, so the alarm's
// picture at a median of 20 ms and at worst 40 ms after its second, and the extra hold at a
// median of 20 ms and at worst 40 ms.
#include "ShowBenchKit.h"
#include "app/Player.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // As the program does.
    TPlayer::TuneAllocator();
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    const QString mode = args.value(0);
    if (mode == QLatin1String("prepare"))
        return RunPrepareBench(args.size() > 1 ? args[1].toInt() : 3000,
                               args.size() > 2 ? args[2].toInt() : 1000);
    if (mode == QLatin1String("report"))
        return RunReportBench();
    if (mode == QLatin1String("play") && args.size() == 3)
        return PlayForMeasuring(args[1], args[2]);
    TShowRunOptions options;
    options.Mode = mode;
    if (mode != QLatin1String("accuracy") && mode != QLatin1String("cuts")
        && mode != QLatin1String("memory")) {
        std::fprintf(stderr,
                     "usage: seansor-show-bench accuracy|cuts [N] | memory|prepare [N] [M] | "
                     "report\n");
        return 2;
    }
    const bool memory = mode == QLatin1String("memory");
    options.Count = args.size() > 1 ? args[1].toInt() : (memory ? 2000 : 20);
    options.Early = args.size() > 2 ? args[2].toInt() : 200;
    options.Headless = qEnvironmentVariableIsSet("SEANSOR_BENCH_HEADLESS");
    options.Prepare = PrepareFromEnvironment();
    options.Report = qEnvironmentVariableIsSet("SEANSOR_BENCH_REPORT");
    options.WindowAt.setX(qEnvironmentVariableIntValue("SEANSOR_BENCH_WINDOW_LEFT"));
    if (!qEnvironmentVariableIsSet("SEANSOR_BENCH_WINDOW_LEFT"))
        options.WindowAt.setX(100);
    const TShowFigures figures = RunShow(options);
    if (!figures.Ok)
        return 1;
    PrintShowFigures(options, figures);
    return 0;
}
