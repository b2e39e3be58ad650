/*
 * Runs the long side-by-side benchmarks and prints each figure next to its goal. Timing runs go
 * through RunShow in this process, CPU time is read from /proc while a child process plays, and
 * memory figures are parsed from the text two child runs of this same program print.
 * RunPrepareBench does the three one after another with preparing on and off, and RunReportBench
 * repeats only the timing with the report folder on and off. Children get their settings through
 * environment variables and arguments. A missed goal only changes the printed verdict; the return
 * value tells whether the bench could do its work.
 */
#include "ShowBenchKit.h"
#include "app/Player.h"
#include "engine/MediaOutputs.h"
#include "playlist/PlayList.h"
#include "playlist/PlayListFormat.h"
#include "base/IniFile.h"
#include "base/LayoutStore.h"
#include "ui/mainwindow/VideoForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <tuple>

namespace {

// The scheduled start within 20 ms of its second (40 at worst), and the last frame of a clip
// held at most 20 ms (40 at worst) beyond its own frame interval.
constexpr int AlarmMedianGoalMSecs = 20;
constexpr int AlarmWorstGoalMSecs = 40;
constexpr int HoldMedianGoalMSecs = 20;
constexpr int HoldWorstGoalMSecs = 40;
// seansor's share of a core divided by mpv's on the same clip; 1.1 allows ten percent more.
constexpr double CpuRatioGoal = 1.1;
constexpr double IdleGoalPercent = 0.5;
constexpr int GrowthGoalKiB = 2048;

// The first alarm comes within 5 s and the last 19 * 5 s after it, so one accuracy run takes about
// 100 s.
constexpr int AlarmCount = 20;
constexpr int CutCount = 20;
// Room for the show to prepare the interrupted file after each alarm and then the scheduled
// one three seconds before the next.
constexpr int AlarmSpacingMSecs = 5000;
// Start-up (probing, the first file, the window) is left out of the CPU figures.
constexpr int SettleMSecs = 5000;
constexpr int PlaySpanMSecs = 60000;
// With the usual 100 clock ticks a second, the idle goal of 0.5 % over 30 s is 0.15 s, or 15
// ticks, so the span is long enough to tell a miss from the tick's own coarseness.
constexpr int IdleSpanMSecs = 30000;
const TWindowBounds VideoWindow{0, 0, 1280, 720};
// Below the video window, so neither covers the other.
const TWindowBounds MainWindow{0, 730, 881, 602};

void Wait(int msecs)
{
    // An event loop instead of a sleep, so QProcess goes on handling its children meanwhile and
    // MeasureChild can see one that ended.
    QEventLoop loop;
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    loop.exec();
}

const char *Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// The figures of the two halves, none when a half has no samples.
void PrintPair(
        const char *what, std::optional<int> on, std::optional<int> off, int goal, const char *unit)
{
    // Both forms are ten characters wide, 6 + 1 + 3 or the padded "--", which keeps the ON and OFF
    // columns aligned.
    const auto figure = [unit](std::optional<int> v) {
        return v ? QStringLiteral("%1 %2").arg(*v, 6).arg(unit, -3)
                 : QStringLiteral("%1").arg("--", -10);
    };
    // A half without a figure is reported as MISSED, not left out. The trim drops the blank that
    // an empty unit leaves after the goal.
    std::printf("  %-46s %s %s (goal <= %s: %s / %s)\n",
                what,
                qPrintable(figure(on)),
                qPrintable(figure(off)),
                qPrintable(QStringLiteral("%1 %2").arg(goal).arg(unit).trimmed()),
                Verdict(on && *on <= goal),
                Verdict(off && *off <= goal));
}

std::optional<int> Median(const TStats &stats)
{
    // TStats gives -1 for no samples, and -1 would meet an upper limit; an empty optional makes
    // PrintPair show "--" and a miss instead.
    return stats.Values.empty() ? std::nullopt : std::optional(stats.Median());
}

std::optional<int> Worst(const TStats &stats)
{
    return stats.Values.empty() ? std::nullopt : std::optional(stats.Max());
}

// utime + stime of a whole process, its ended threads included; -1 when it is gone.
double CpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The name in parentheses may hold blanks; the fields after it start with the state.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // With the pid and the name cut off, index 0 is the state, the third field of the line, so 11
    // and 12 are the 14th and 15th: user and system time in clock ticks. At 100 ticks a second,
    // 250 and 50 give 3.0 s.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// CPU time of every process on the machine.
double MachineCpuSeconds()
{
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // cpu user nice system idle iowait irq softirq steal
    const QList<QByteArray> fields = stat.readLine().simplified().split(' ');
    long long busy = 0;
    // Fields 4 and 5, idle and iowait, are not work. The sum stops before the guest fields because
    // the kernel already counts guest time within user time.
    for (int i = 1; i < qMin(int(fields.size()), 9); ++i) {
        if (i != 4 && i != 5)
            busy += fields[i].toLongLong();
    }
    return double(busy) / double(sysconf(_SC_CLK_TCK));
}

// The X server of $DISPLAY, which draws what both players hand it; 0 when not found.
qint64 XServerPid()
{
    // The screen number is cut off, as the server's command line names only the display: ":1.0"
    // becomes ":1".
    const QString display = qEnvironmentVariable("DISPLAY").section('.', 0, 0);
    if (display.isEmpty())
        return 0;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(entry));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll().trimmed();
        if (name != "Xvfb" && name != "Xorg")
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        // The arguments are separated by NUL bytes and compared whole, so ":1" does not match a
        // server started for ":10". A server whose command line lacks the display is not found,
        // and its share is then printed as "?".
        if (cmdline.open(QIODevice::ReadOnly)
            && cmdline.readAll().split('\0').contains(display.toUtf8()))
            return entry.toLongLong();
    }
    return 0;
}

// A default object stands for a failed measurement: Ok is false, and Wall is 1 so Percent never
// divides by zero. Percent is relative to one core, so a process busy on several threads can pass
// 100.
struct TCpu
{
    bool Ok = false;
    double Seconds = 0;
    double Wall = 1;
    // Over the same span: the X server, and everything else the machine ran.
    double XServer = -1;
    double Others = 0;
    double Percent() const { return 100 * Seconds / Wall; }
};

// The child's CPU time over `span` once it has settled; the child keeps running.
TCpu MeasureChild(QProcess &child, int span)
{
    if (!child.waitForStarted(10000))
        return {};
    Wait(SettleMSecs);
    // The server is looked up before the first readings, so the scan of /proc does not fall into
    // the measured span.
    const qint64 pid = child.processId(), server = XServerPid();
    QElapsedTimer clock;
    const double before = CpuSeconds(pid), serverBefore = server ? CpuSeconds(server) : -1,
                 machineBefore = MachineCpuSeconds();
    clock.start();
    Wait(span);
    const double after = CpuSeconds(pid), serverAfter = server ? CpuSeconds(server) : -1,
                 machineAfter = MachineCpuSeconds();
    // A child that ended during the span, or whose /proc entry could not be read, gives no figure,
    // since its CPU time would cover only part of the span.
    if (child.state() != QProcess::Running || before < 0 || after < 0)
        return {};
    // Others is what remains of the machine's CPU time, this bench included: 70 s in total, 12 for
    // the child and 3 for the X server leave 55. When the server is unknown its -1 counts as 0,
    // and its time ends up in Others.
    TCpu cpu{true, after - before, clock.elapsed() / 1000.0};
    if (serverBefore >= 0 && serverAfter >= 0)
        cpu.XServer = serverAfter - serverBefore;
    // The machine's count and the processes' own differ by a few ticks each way.
    cpu.Others = qMax(0.0, machineAfter - machineBefore - cpu.Seconds - qMax(cpu.XServer, 0.0));
    return cpu;
}

void PrintCpu(const char *what, const TCpu &cpu)
{
    const QString server = cpu.XServer >= 0 ? QStringLiteral("%1 s").arg(cpu.XServer, 0, 'f', 1)
                                            : QStringLiteral("?");
    std::printf("  %-46s %6.2f s   (%.1f %% of a core; X server %s, the rest of the machine "
                "%.1f s meanwhile)\n",
                what,
                cpu.Seconds,
                cpu.Percent(),
                qPrintable(server),
                cpu.Others);
}

// Asks the child to end and kills it only after five seconds. The waits make sure it is gone
// before the next measurement starts, so two players do not compete for the processor. For a child
// that never started they return at once.
void EndChild(QProcess &child)
{
    child.terminate();
    if (!child.waitForFinished(5000)) {
        child.kill();
        child.waitForFinished(5000);
    }
}

// Starts a child whose output nobody reads: stdout goes to the null device, while errors still
// reach this program's stderr. RunMemory sets up its children itself because it needs their
// stdout.
void StartChild(QProcess &child,
                const QString &program,
                const QStringList &args,
                const QStringList &environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Splits at the first '=' only, so a value may hold more of them: "A=b=c" sets A to "b=c".
    for (const QString &pair : environment)
        env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    child.setProcessEnvironment(env);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, args);
}

// A property of a running mpv through its JSON IPC; empty when it does not answer.
QString MpvProperty(const QString &socketPath, const char *name)
{
    // Blocks, and must be called while mpv still runs, since the socket is answered by that
    // process.
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(2000))
        return {};
    socket.write(QByteArray(R"({"command":["get_property",")") + name + R"("],"request_id":1})"
                 + '\n');
    QByteArray received;
    // A reply may arrive in pieces, so everything received so far is parsed again after each read.
    // An unfinished line gives an empty object, whose request_id reads as 0, and is passed over
    // until the rest is there; event lines without that id are passed over the same way.
    while (socket.waitForReadyRead(2000)) {
        received += socket.readAll();
        // Event lines may come before the reply.
        for (const QByteArray &line : received.split('\n')) {
            const QJsonObject reply = QJsonDocument::fromJson(line).object();
            if (reply.value("request_id").toInt() == 1)
                return reply.value("error").toString() == QLatin1String("success")
                               ? reply.value("data").toVariant().toString()
                               : QString();
        }
    }
    return {};
}

// A moving test pattern with a tone, unlike the plain colours of MakeClip, so decoding and drawing
// have real work to do. Both sources are endless and -t ends them at 10 s; ffmpeg gets five
// minutes before the attempt counts as failed.
bool MakeFullHdClip(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-nostdin", "-v",       "error",    "-y",
             "-f",       "lavfi",    "-i",       "testsrc2=size=1920x1080:rate=25",
             "-f",       "lavfi",    "-i",       "sine=frequency=440:sample_rate=48000",
             "-t",       "10",       "-c:v",     "libx264",
             "-preset",  "veryfast", "-pix_fmt", "yuv420p",
             "-c:a",     "aac",      "-ac",      "2",
             path});
    return p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The video window borderless over VideoWindow and the main window below it.
bool WriteIni(const QString &path)
{
    TIniFile ini;
    WriteLayoutLines(ini,
                     VideoSection,
                     RenderLayoutText(TVideoFormLayout{TVideoBorderStyle::None, VideoWindow, 96}));
    WriteLayoutLines(ini, MainFormSection, RenderLayoutText(TMainFormLayout{MainWindow, 96, {}}));
    return ini.Save(path).IsOk();
}

struct TTimingHalf
{
    TShowFigures Alarms, Cuts;
};

// Sets Prepare from its argument, so SEANSOR_BENCH_PREPARE has no effect on the timing runs; that
// variable is for the child processes.
TTimingHalf RunTimingHalf(bool prepare, bool report = false)
{
    std::printf("  %d alarms %d s apart and %d cuts of 1 s clips, preparing %s, report %s...\n",
                AlarmCount,
                AlarmSpacingMSecs / 1000,
                CutCount,
                prepare ? "on" : "off",
                report ? "on" : "off");
    std::fflush(stdout);
    TShowRunOptions alarms;
    alarms.Mode = QStringLiteral("accuracy");
    alarms.Count = AlarmCount;
    alarms.AlarmSpacingMSecs = AlarmSpacingMSecs;
    alarms.Prepare = prepare;
    alarms.Report = report;
    TShowRunOptions cuts;
    cuts.Mode = QStringLiteral("cuts");
    cuts.Count = CutCount;
    cuts.Prepare = prepare;
    cuts.Report = report;
    // Braces evaluate their elements from left to right, so the alarm run is over, its player
    // included, before the cut run begins.
    return {RunShow(alarms), RunShow(cuts)};
}

// ON and OFF mean whatever the caller varied: preparing in RunPrepareBench, the report folder in
// RunReportBench.
void PrintTiming(const TTimingHalf &on, const TTimingHalf &off)
{
    std::printf("  %-46s %6s     %6s\n", "", "ON", "OFF");
    PrintPair("alarm second -> picture drawn, median",
              Median(on.Alarms.AlarmPicture),
              Median(off.Alarms.AlarmPicture),
              AlarmMedianGoalMSecs,
              "ms");
    PrintPair("alarm second -> picture drawn, worst",
              Worst(on.Alarms.AlarmPicture),
              Worst(off.Alarms.AlarmPicture),
              AlarmWorstGoalMSecs,
              "ms");
    PrintPair("cut: extra hold of the last frame, median",
              Median(on.Cuts.ExtraHold),
              Median(off.Cuts.ExtraHold),
              HoldMedianGoalMSecs,
              "ms");
    PrintPair("cut: extra hold of the last frame, worst",
              Worst(on.Cuts.ExtraHold),
              Worst(off.Cuts.ExtraHold),
              HoldWorstGoalMSecs,
              "ms");
    // Counts only when both runs of the half are Ok; otherwise a run that never started would show
    // 0 black frames and meet the goal.
    const auto black = [](const TTimingHalf &h) {
        return h.Alarms.Ok && h.Cuts.Ok ? std::optional(h.Alarms.BlackFrames + h.Cuts.BlackFrames)
                                        : std::nullopt;
    };
    PrintPair("black frames drawn (alarms and cuts)", black(on), black(off), 0, "");
    // ExtraHold has one sample for each cut with a mark seen, whether white or only grey was
    // drawn, so its size is the total these misses are counted from.
    std::printf("  %-46s %6d/%-3zu %6d/%-3zu (for information)\n",
                "cuts whose last frame was never drawn",
                on.Cuts.LastFramesNotDrawn,
                on.Cuts.ExtraHold.Values.size(),
                off.Cuts.LastFramesNotDrawn,
                off.Cuts.ExtraHold.Values.size());
    // Taken straight from TStats, so a half without samples shows -1 here and not "--".
    std::printf("  %-46s %6d %-3s %6d %-3s (for information)\n",
                "end of clip -> next picture drawn, median",
                on.Cuts.CutPicture.Median(),
                "ms",
                off.Cuts.CutPicture.Median(),
                "ms");
    std::printf("  samples: ON %zu alarms, %zu cuts; OFF %zu alarms, %zu cuts\n",
                on.Alarms.AlarmPicture.Values.size(),
                on.Cuts.ExtraHold.Values.size(),
                off.Alarms.AlarmPicture.Values.size(),
                off.Cuts.ExtraHold.Values.size());
}

// mpv with what the engine sets on a display (see TMpvGraph): the same decoding, sound and
// scaling. It draws into its own window through OpenGL on the display's renderer, as the
// engine draws into the video window's OpenGL context: Qt reaches it through GLX, Debian's mpv
// only through EGL, both on the same Mesa driver.
QStringList MpvArguments(const QString &clip, const QString &socketPath)
{
    // Hardware decoding and sound follow what the probe finds on this machine, so mpv gets neither
    // a faster decoder nor a sound device that is not there.
    const TMediaOutputs outputs = ProbeMediaOutputs(SystemMediaOutputPlaces());
    QStringList args
            = {"--no-config",
               "--no-terminal",
               "--vo=gpu",
               "--gpu-api=opengl",
               "--gpu-context=x11egl",
               // mpv refuses a software renderer by itself, the render API does not.
               "--opengl-sw=yes",
               QStringLiteral("--hwdec=%1").arg(outputs.HardwareDecoding ? "auto-safe" : "no"),
               "--gpu-hwdec-interop=no",
               "--audio-fallback-to-null=yes",
               "--keepaspect=yes",
               "--background=#000000",
               "--osc=no",
               "--input-default-bindings=no",
               "--input-vo-keyboard=no",
               "--ytdl=no",
               // Opens the file anew for each round, as the show does.
               "--loop-playlist=inf",
               QStringLiteral("--geometry=%1x%2+%3+%4")
                       .arg(VideoWindow.Width)
                       .arg(VideoWindow.Height)
                       .arg(VideoWindow.Left)
                       .arg(VideoWindow.Top),
               "--no-border",
               "--input-ipc-server=" + socketPath};
    if (!outputs.Sound)
        args << "--ao=null";
    return args << clip;
}

// The programs run strictly one after another, each started, settled, measured and ended before
// the next, because they would otherwise take CPU time and the X server from each other. A failed
// one loses only its own figures and the ratios built on them.
void RunCpu(const QTemporaryDir &dir)
{
    const QString clip = dir.filePath("fullhd.mp4"), listFile = dir.filePath("fullhd.apl");
    TPlayList list;
    AddItem(list, "fullhd", clip, 10.0);
    if (!MakeFullHdClip(clip) || !SavePlayListFile(listFile, list).Ok()) {
        std::printf("  ffmpeg could not make the 1080p clip: no CPU figures\n");
        return;
    }
    const QString binDir = QApplication::applicationDirPath();
    // An ini file for each role, so the playing program, the show alone and the idle window do not
    // share stored settings.
    const QString ourIni = dir.filePath("seansor.ini"), showIni = dir.filePath("show.ini"),
                  idleIni = dir.filePath("idle.ini");
    if (!WriteIni(ourIni) || !WriteIni(showIni) || !WriteIni(idleIni))
        return;
    std::printf("  a 10 s 1920x1080 H.264 clip at 25 fps looped in a %dx%d window, %d s each "
                "after %d s to settle...\n",
                VideoWindow.Width,
                VideoWindow.Height,
                PlaySpanMSecs / 1000,
                SettleMSecs / 1000);
    std::fflush(stdout);

    QProcess ours;
    StartChild(ours, binDir + "/seansor", {"--play", listFile}, {"SEANSOR_INI=" + ourIni});
    const TCpu ourCpu = MeasureChild(ours, PlaySpanMSecs);
    EndChild(ours);

    TCpu mpvCpu;
    QString drops, decoderDrops;
    const QString mpv = QStandardPaths::findExecutable("mpv");
    const QString socketPath = dir.filePath("mpv.socket");
    const QStringList mpvArgs = MpvArguments(clip, socketPath);
    // Without an mpv program mpvCpu keeps Ok false and the comparison is left out; the other
    // measurements still run.
    if (!mpv.isEmpty()) {
        QProcess player;
        StartChild(player, mpv, mpvArgs, {});
        mpvCpu = MeasureChild(player, PlaySpanMSecs);
        // The drop counters have to be read before EndChild, because the socket stops answering
        // when mpv ends.
        drops = MpvProperty(socketPath, "frame-drop-count");
        decoderDrops = MpvProperty(socketPath, "decoder-frame-drop-count");
        EndChild(player);
    }

    // The show alone, preparing on and off: what preparing costs, without the main window.
    TCpu showCpu[2];
    // Index 0 is preparing on and index 1 off. The child is this same program, told by the
    // environment variable which half it is.
    for (const bool prepare : {true, false}) {
        QProcess show;
        StartChild(show,
                   QApplication::applicationFilePath(),
                   {"play", listFile, showIni},
                   {QStringLiteral("SEANSOR_BENCH_PREPARE=%1").arg(prepare ? 1 : 0)});
        showCpu[prepare ? 0 : 1] = MeasureChild(show, PlaySpanMSecs);
        EndChild(show);
    }

    // Stopped: the main window alone, no list.
    std::printf("  the main window idle for %d s...\n", IdleSpanMSecs / 1000);
    std::fflush(stdout);
    QProcess idle;
    StartChild(idle, binDir + "/seansor", {}, {"SEANSOR_INI=" + idleIni});
    const TCpu idleCpu = MeasureChild(idle, IdleSpanMSecs);
    EndChild(idle);

    if (ourCpu.Ok)
        PrintCpu("seansor --play (preparing on), CPU", ourCpu);
    else
        std::printf("  seansor --play did not run to the end: no figure\n");
    if (mpv.isEmpty())
        std::printf("  no mpv program (Debian package mpv): no comparison\n");
    else if (!mpvCpu.Ok)
        std::printf("  mpv did not run to the end: no figure\n");
    else {
        PrintCpu("mpv, CPU", mpvCpu);
        std::printf("  %-46s %6s     (by the decoder: %s)\n",
                    "mpv: frames dropped",
                    drops.isEmpty() ? "?" : qPrintable(drops),
                    decoderDrops.isEmpty() ? "?" : qPrintable(decoderDrops));
    }
    // Both must have run, and mpv must have used some time, or the ratio would divide by zero.
    if (ourCpu.Ok && mpvCpu.Ok && mpvCpu.Seconds > 0) {
        // Compares shares of a core and not plain seconds, because the two measured spans differ
        // slightly: 12.6 % against 12.0 % gives 1.05, within the goal.
        const double ratio = ourCpu.Percent() / mpvCpu.Percent();
        std::printf("  %-46s %6.2f     (goal <= %.1f: %s)\n",
                    "seansor / mpv",
                    ratio,
                    CpuRatioGoal,
                    Verdict(ratio <= CpuRatioGoal));
        // The two reach the display by different ways, and one leaves more of the drawing to
        // the X server than the other.
        if (ourCpu.XServer >= 0 && mpvCpu.XServer >= 0) {
            // With 12 s of its own and 3 s of the server's over 60 s against 11 s and 4 s for mpv,
            // both come to 0.25 and the ratio is 1.00, while their own CPU time alone gives 1.09.
            const double withServer = (ourCpu.Seconds + ourCpu.XServer) / ourCpu.Wall
                                      / ((mpvCpu.Seconds + mpvCpu.XServer) / mpvCpu.Wall);
            std::printf("  %-46s %6.2f     (goal <= %.1f: %s)\n",
                        "seansor / mpv, each with the X server's share",
                        withServer,
                        CpuRatioGoal,
                        Verdict(withServer <= CpuRatioGoal));
        }
    }
    // Needs both halves. The ratio shows preparing's price in CPU time and has no goal.
    if (showCpu[0].Ok && showCpu[1].Ok)
        std::printf("  %-46s %6.2f s %6.2f s (ON / OFF %.2f, for information)\n",
                    "the show alone, no main window: ON, OFF",
                    showCpu[0].Seconds,
                    showCpu[1].Seconds,
                    showCpu[0].Percent() / showCpu[1].Percent());
    if (idleCpu.Ok)
        std::printf("  %-46s %6.2f %%   (goal <= %.1f %%: %s)\n",
                    "seansor idle, stopped: CPU of one core",
                    idleCpu.Percent(),
                    IdleGoalPercent,
                    Verdict(idleCpu.Percent() <= IdleGoalPercent));
    else
        std::printf("  seansor (idle) did not run to the end: no figure\n");
    if (!mpv.isEmpty())
        std::printf("  mpv ran as: mpv %s\n", qPrintable(mpvArgs.join(' ')));
}

struct TMemory
{
    bool Ok = false;
    int Early = -1, Late = -1;
    // The heap in use beside the resident size tells a leak from a heap that keeps freed memory.
    int EarlyHeap = -1, LateHeap = -1;
};

// Waits for a memory child to end and reads its figures from what it printed. A child that fails,
// or runs longer than the limit, returns with Ok false; for 10000 transitions the limit is 6000000
// + 300000 ms, or 105 minutes.
TMemory ReadMemoryRun(QProcess &child, int early, int late)
{
    TMemory m;
    if (!child.waitForFinished(late * 600 + 300000) || child.exitCode() != 0)
        return m;
    // Matches the two result lines of PrintShowFigures. MultilineOption lets ^ match at the start
    // of each line, and the progress lines, which begin with blanks and "after", do not fit. The
    // sign is allowed because a median without samples prints as -1.
    static const QRegularExpression line(
            R"(^resident after (\d+) transitions: (-?\d+) KiB \(heap in use (-?\d+) KiB\))",
            QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromUtf8(child.readAllStandardOutput()));
         it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // A line with any other count than the early one is taken as the late one. The two counts
        // must therefore differ: with equal ones both lines would fill Early, Late would stay -1
        // and the run would count as failed.
        const bool isEarly = match.captured(1).toInt() == early;
        (isEarly ? m.Early : m.Late) = match.captured(2).toInt();
        (isEarly ? m.EarlyHeap : m.LateHeap) = match.captured(3).toInt();
    }
    m.Ok = m.Early > 0 && m.Late > 0;
    return m;
}

void RunMemory(int late, int early)
{
    // Reckons 210 ms for a 200 ms clip and its cut: 10000 transitions give 2100000 / 60000 + 1 =
    // 36 minutes.
    std::printf("  transitions of 0.2 s clips, both halves at once (about %d min)...\n",
                late * 210 / 60000 + 1);
    std::fflush(stdout);
    // Each half in a process of its own, so neither inherits the other's heap.
    QProcess runs[2];
    // The two halves are told apart by their environment alone. Their left edges are 0 and 640,
    // the width of the clips' window, so the windows stand side by side and do not cover each
    // other.
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SEANSOR_BENCH_PREPARE", i == 0 ? "1" : "0");
        env.insert("SEANSOR_BENCH_WINDOW_LEFT", QString::number(i * 640));
        runs[i].setProcessEnvironment(env);
        runs[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        runs[i].start(QApplication::applicationFilePath(),
                      {"memory", QString::number(late), QString::number(early)});
    }
    // Waits for one child after the other, but both have been running since the loop above, so the
    // second wait covers only what the second still has to do.
    const TMemory on = ReadMemoryRun(runs[0], early, late),
                  off = ReadMemoryRun(runs[1], early, late);
    // A comparison needs both halves, so one failed run drops the figures of the other as well.
    if (!on.Ok || !off.Ok) {
        std::printf("  a memory run failed: no figures\n");
        return;
    }
    std::printf("  %-46s %6s     %6s\n", "", "ON", "OFF");
    for (const auto &[count, onResident, offResident, onHeap, offHeap] :
         {std::tuple(early, on.Early, off.Early, on.EarlyHeap, off.EarlyHeap),
          std::tuple(late, on.Late, off.Late, on.LateHeap, off.LateHeap)})
        std::printf("  %-46s %6d KiB %6d KiB (heap in use %d / %d KiB)\n",
                    qPrintable(QStringLiteral("resident after %1 transitions").arg(count)),
                    onResident,
                    offResident,
                    onHeap,
                    offHeap);
    // From 180500 KiB early to 182000 KiB late is a growth of 1500, within 2048. A process that
    // shrank gives a negative figure, which meets the goal too.
    PrintPair(qPrintable(QStringLiteral("growth from %1 to %2").arg(early).arg(late)),
              on.Late - on.Early,
              off.Late - off.Early,
              GrowthGoalKiB,
              "KiB");
    std::printf("  %-46s %6.2f     (for information)\n",
                qPrintable(QStringLiteral("resident ON / OFF after %1").arg(late)),
                double(on.Late) / off.Late);
}

} // namespace

bool PrepareFromEnvironment()
{
    // Only the exact text "0" turns preparing off; an unset variable or any other value leaves it
    // on.
    return qEnvironmentVariable("SEANSOR_BENCH_PREPARE") != QLatin1String("0");
}

// Plays a list until the process is told to end; it takes no samples itself, because the parent
// reads its CPU time from outside. A list that does not load or a show that does not start returns
// 1 at once, and MeasureChild then finds the child no longer running.
int PlayForMeasuring(const QString &listFile, const QString &iniFile)
{
    TPlayer::TOptions options;
    options.IniFileName = iniFile;
    options.Prepare = PrepareFromEnvironment();
    TPlayer player(options);
    QObject::connect(&player, &TPlayer::Message, [](const QString &m) {
        std::fprintf(stderr, "%s\n", qPrintable(m));
    });
    if (!player.Show().Load(listFile))
        return 1;
    // Unlike TShowRun::Run it sets no geometry here; RunCpu writes the window's place into the ini
    // file it passes.
    if (TVideoForm *form = player.VideoForm())
        form->show();
    if (player.Show().Play().Outcome != TSequencer::TPlayOutcome::Started)
        return 1;
    return QApplication::exec();
}

// The report folder on beside off, preparing on in both: the alarm's picture and the cut's hold
// may be at most ReportGoalMSecs worse in median, with no black frame; one picture may cost the
// GUI thread at most PictureGoalMSecs.
constexpr int ReportGoalMSecs = 1;
constexpr double PictureGoalMSecs = 10;

// Prints the usual timing table first, then how much worse the ON half is than the OFF half, then
// the cost of a picture. The halves run one after the other with preparing on in both, so the
// report folder is the only difference between them.
int RunReportBench()
{
    std::printf("== the report folder ON (play log, status on every change, heartbeat, a picture "
                "every second) beside OFF, each half with a fresh player\n");
    const TTimingHalf on = RunTimingHalf(true, true), off = RunTimingHalf(true, false);
    PrintTiming(on, off);
    const auto worse = [](const char *what, const TStats &a, const TStats &b) {
        if (a.Values.empty() || b.Values.empty()) {
            std::printf("  %-46s --  (no samples)\n", what);
            return;
        }
        // Negative when ON was the faster half: 14 ms against 15 ms gives -1 and meets the goal.
        const int by = a.Median() - b.Median();
        std::printf("  %-46s %+4d ms (goal <= %+d ms: %s)\n",
                    what,
                    by,
                    ReportGoalMSecs,
                    Verdict(by <= ReportGoalMSecs));
    };
    worse("alarm -> picture, median, ON - OFF", on.Alarms.AlarmPicture, off.Alarms.AlarmPicture);
    worse("cut: extra hold, median, ON - OFF", on.Cuts.ExtraHold, off.Cuts.ExtraHold);
    // Starts from a copy of the alarm run's samples and adds the cut run's, so median and worst
    // cover both. The OFF half took no pictures and has none to add.
    TStats cost = on.Alarms.PictureCost;
    for (const int v : on.Cuts.PictureCost.Values)
        cost.Add(v);
    // With no picture there is nothing to judge, and the run counts as failed.
    if (cost.Values.empty()) {
        std::printf("  no picture was taken\n");
        return 1;
    }
    // The samples are in microseconds, so the goal of 10 ms is compared as 10000. The worst
    // picture has to meet it, not the median, because a single slow one can delay a frame.
    std::printf("  one picture on the GUI thread (scaled on the GPU, read back, handed over):\n"
                "    median %.2f ms, worst %.2f ms over %zu pictures (goal <= %.0f ms: %s)\n",
                cost.Median() / 1000.0,
                cost.Max() / 1000.0,
                cost.Values.size(),
                PictureGoalMSecs,
                Verdict(cost.Max() <= PictureGoalMSecs * 1000));
    return 0;
}

// The parts run in turn because CPU and timing figures would suffer from anything running beside
// them. early and late are the transition counts at which the memory runs are read.
int RunPrepareBench(int late, int early)
{
    QElapsedTimer runTime;
    runTime.start();
    // Holds the clip, list, ini files and mpv socket of RunCpu, and is removed on return; the
    // timing runs make temporary folders of their own.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::printf("== preparing ahead ON beside OFF, each half with a fresh player\n");
    std::printf("-- scheduled start and loop cut\n");
    const TTimingHalf on = RunTimingHalf(true), off = RunTimingHalf(false);
    PrintTiming(on, off);
    std::printf("-- CPU\n");
    RunCpu(dir);
    std::printf("-- memory\n");
    RunMemory(late, early);
    std::printf("prepare run: %.1f min\n", runTime.elapsed() / 60000.0);
    return 0;
}
