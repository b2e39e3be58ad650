/*
 * Makes short single-colour clips with ffmpeg, plays them through a real TPlayer and turns what
 * the player reports into timing and memory samples. RunShow blocks in an event loop inside one
 * TShowRun; there the player's trace lines start the measurements, and the colours of the drawn
 * frames or a later trace line end them. Times come from the wall clock, because alarms are set by
 * time of day. The loop ends at the mode's sample count or at a time limit, so a result marked Ok
 * may still hold fewer samples than asked, or none.
 */
#include "ShowBenchKit.h"

#include "app/Player.h"
#include "app/ReportFolder.h"
#include "engine/MpvVideoWidget.h"
#include "playlist/PlayList.h"
#include "playlist/PlayListFormat.h"
#include "ui/mainwindow/VideoForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>

#include <malloc.h>

#include <memory>

#include <algorithm>
#include <cmath>
#include <cstdio>

int Now()
{
    return QTime::currentTime().msecsSinceStartOfDay();
}

// Blocks until ffmpeg ends. A program that cannot be started, a crash, a non-zero exit code or
// more than a minute of work gives false. Both lavfi inputs are endless, so the -t after them is
// what bounds the clip.
bool MakeClip(const QString &path, const TClipSpec &spec)
{
    QStringList args = {"-nostdin",
                        "-v",
                        "error",
                        "-y",
                        "-f",
                        "lavfi",
                        "-i",
                        QStringLiteral("color=c=%1:size=640x360:rate=25").arg(spec.Colour),
                        "-f",
                        "lavfi",
                        "-i",
                        "anullsrc=channel_layout=stereo:sample_rate=44100",
                        "-t",
                        QString::number(spec.Seconds)};
    if (spec.MarkLastFrames) {
        // Frames count from 0: 1.0 s is 1000 / 40 = 25 frames, so white goes on frame 24 and grey
        // on frame 23.
        const int last = int(std::lround(spec.Seconds * 1000 / ClipFrameMSecs)) - 1;
        const QString box = QStringLiteral(
                "drawbox=x=iw/2-40:y=ih/2-40:w=80:h=80:t=fill:color=%1:enable='eq(n,%2)'");
        // The bare comma chains the two drawbox filters; the single quotes keep the comma inside
        // eq() from splitting the chain.
        args << "-vf" << box.arg("gray").arg(last - 1) + ',' + box.arg("white").arg(last);
    }
    args << "-c:v"
         << "libx264"
         << "-preset"
         << "veryfast"
         << "-pix_fmt"
         << "yuv420p"
         << "-c:a"
         << "aac" << path;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

int TStats::Median() const
{
    if (Values.empty())
        return -1;
    // Sorts a copy, so Values keeps the order in which the samples came. With an even count the
    // upper of the two middle values is taken: 10, 20, 30, 40 gives 30.
    std::vector<int> v = Values;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int TStats::Max() const
{
    return Values.empty() ? -1 : *std::max_element(Values.begin(), Values.end());
}

void TStats::Print(const char *what) const
{
    if (Values.empty()) {
        std::printf("%-52s no samples\n", what);
        return;
    }
    std::vector<int> v = Values;
    std::sort(v.begin(), v.end());
    std::printf("%-52s median %4d ms, min %4d, max %4d (%zu samples)\n",
                what,
                v[v.size() / 2],
                v.front(),
                v.back(),
                v.size());
}

long ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Duration, like FirstRun in Run, is a fraction of a day: 1.0 s is stored as 1 / 86400.
TClip &AddItem(TPlayList &list, const QString &caption, const QString &file, double seconds)
{
    TClip &item = list.Clips.emplace_back();
    item.Active = true;
    item.Caption = caption;
    item.FileName = file;
    item.Duration = seconds / 86400;
    return item;
}

namespace {

// Colours of the clips, as the frame probe sees their centre; grey and white mark a clip's
// last two frames.
enum class THue { Black, Red, Green, Blue, Orange, Grey, White, Other };

// The ranges are loose because lossy coding and the YUV conversion shift colours a little;
// ffmpeg's green is (0, 128, 0), hence its lower bound of 100. Grey is told by a spread under 30
// between the channels: (126, 128, 129) passes, orange (255, 165, 0) does not. A colour in no
// range is Other, which FWant never holds, so it can end no measurement.
THue HueOf(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r < 16 && g < 16 && b < 16)
        return THue::Black;
    if (r > 200 && g > 200 && b > 200)
        return THue::White;
    if (std::max({r, g, b}) - std::min({r, g, b}) < 30 && r > 90 && r < 170)
        return THue::Grey;
    if (r > 200 && g > 130 && g < 200 && b < 60)
        return THue::Orange;
    if (r > 200 && g < 60 && b < 60)
        return THue::Red;
    if (g > 100 && r < 60 && b < 60)
        return THue::Green;
    if (b > 200 && r < 60 && g < 60)
        return THue::Blue;
    return THue::Other;
}

// Keeps two start times for an event because its end is seen twice, in either order: the drawn
// picture ends FAlarmSecond or FCutStart, mpv's first frame ends FFrameAlarmSecond or
// FFrameCutStart. Clearing one leaves the other running. -1 means nothing is being timed, since 0
// is a valid time, midnight.
class TShowRun
{
public:
    explicit TShowRun(const TShowRunOptions &options)
        : FOptions(options)
        , FMemory(options.Mode == QLatin1String("memory"))
        , FCuts(options.Mode == QLatin1String("cuts"))
        , FAccuracy(options.Mode == QLatin1String("accuracy"))
    {}

    TShowFigures Run()
    {
        if (!FDir.isValid())
            return {};
        // Memory runs need many transitions, so their clips last 0.2 s unless the variable gives
        // another length; 500 makes them 0.5 s. An unset or non-numeric value reads as 0 and keeps
        // the default.
        const double loopSeconds
                = FMemory ? qEnvironmentVariableIntValue("SEANSOR_BENCH_CLIP_MSECS") > 0
                                    ? qEnvironmentVariableIntValue("SEANSOR_BENCH_CLIP_MSECS")
                                              / 1000.0
                                    : 0.2
                          : 1.0;
        const QString red = FDir.filePath("red.mp4"), green = FDir.filePath("green.mp4"),
                      blue = FDir.filePath("blue.mp4"), orange = FDir.filePath("orange.mp4");
        if (!MakeClip(red, {"red", loopSeconds, FCuts})
            || !MakeClip(green, {"green", loopSeconds, FCuts})
            || !MakeClip(blue, {"blue", loopSeconds, FCuts}) || !MakeClip(orange, {"orange"})) {
            std::fprintf(stderr, "ffmpeg could not make the clips\n");
            return {};
        }
        TPlayList list;
        AddItem(list, "red", red, loopSeconds);
        AddItem(list, "green", green, loopSeconds);
        AddItem(list, "blue", blue, loopSeconds);
        if (FAccuracy) {
            // The first alarm five seconds on, the others AlarmSpacingMSecs apart.
            const int first = (Now() / 1000 + 5) * 1000;
            // The first alarm is on a whole second since the trace line carries only HH:mm:ss: at
            // 12345678 ms it is set to (12345 + 5) * 1000 = 12350000.
            for (int i = 0; i < FOptions.Count; ++i) {
                TClip &item = AddItem(list, "news", orange, 1.0);
                item.Schedule = true;
                // The remainder carries alarms over midnight: 86398000 + 3000 becomes 1000, one
                // second into the day.
                item.FirstRun
                        = (double((first + i * FOptions.AlarmSpacingMSecs) % 86400000) / 86400000);
                item.RepCount = 1;
            }
        }
        const QString listFile = FDir.filePath("bench.apl");
        if (!SavePlayListFile(listFile, list).Ok())
            return {};

        TPlayer::TOptions options;
        options.IniFileName = FDir.filePath("bench.ini");
        options.Headless = FOptions.Headless;
        options.Prepare = FOptions.Prepare;
        TPlayer player(options);
        QObject::connect(&player, &TPlayer::Message, [](const QString &m) {
            std::fprintf(stderr, "%s\n", qPrintable(m));
        });
        QObject::connect(
                &player, &TPlayer::TraceLine, [this](const QString &line) { OnTrace(line); });
        TShow &show = player.Show();
        if (!show.Load(listFile))
            return {};
        // Without a form no frames reach OnFrame. Accuracy and cuts runs then get no picture
        // samples and end at the time limit, as only OnFrame stops their loop early; a memory run
        // still ends by its count.
        if (TVideoForm *form = player.VideoForm()) {
            form->setGeometry(QRect(FOptions.WindowAt, QSize(640, 360)));
            form->show();
            form->Video().SetFrameProbe([this](QRgb c) { OnFrame(HueOf(c)); });
        }
        // Made after the player, gone before it.
        std::unique_ptr<TReportFolder> report;
        // Declared after the player and the report, so it is destroyed before them: its timeout
        // handler holds references to both.
        QTimer pictures;
        if (FOptions.Report) {
            TReportFolder::TOptions o;
            o.Folder = FDir.filePath("report");
            o.FallbackFolder = FDir.filePath("report-elsewhere");
            o.ScreenMinutes = 0; // taken here instead, to be timed
            o.Version = QStringLiteral("bench");
            o.PlayListFile = [listFile] { return listFile; };
            report = std::make_unique<TReportFolder>(show, player.VideoForm(), o);
            player.VideoForm()->Video().SetPictureWidth(TReportFolder::ScreenWidth);
            pictures.setInterval(FOptions.PictureMSecs);
            QObject::connect(&pictures, &QTimer::timeout, [this, &report, &player] {
                // A picture that was not taken adds no sample. The cost goes from nanoseconds to
                // microseconds: 2500000 becomes 2500.
                report->SavePicture([this, &player](bool taken) {
                    if (taken)
                        FFigures.PictureCost.Add(
                                int(player.VideoForm()->Video().LastPictureNSecs() / 1000));
                });
            });
            pictures.start();
        }
        if (show.Play().Outcome != TSequencer::TPlayOutcome::Started)
            return {};
        // Enough for every mode with room to spare; the run ends as soon as it has its count.
        QTimer::singleShot(FMemory ? std::max(3600000, FOptions.Count * 500)
                                   : 30000 + FOptions.Count * (FOptions.AlarmSpacingMSecs + 500),
                           &FLoop,
                           &QEventLoop::quit);
        FLoop.exec();
        FFigures.Ok = true;
        return FFigures;
    }

private:
    void OnTrace(const QString &event)
    {
        const int now = Now();
        if (event.startsWith(QLatin1String("alarm "))) {
            FAlarmSecond = QTime::fromString(event.mid(6), "HH:mm:ss").msecsSinceStartOfDay();
            // "alarm 10:00:00" is 36000000; handled at 36000012 it adds 12.
            FFigures.AlarmFired.Add(now - FAlarmSecond);
            FWaitFrame = FWaitPicture = true;
            FFrameAlarmSecond = FAlarmSecond;
            FCutStart = FFrameCutStart = -1;
            FWant = THue::Orange;
        } else if (event == QLatin1String("end")) {
            ++FEnds;
            if (FMemory)
                ReadMemory();
            if (FAlarmSecond < 0 && FCuts) {
                FCutStart = FFrameCutStart = now;
                FWaitFrame = FWaitPicture = true;
            }
        } else if (event.startsWith(QLatin1String("play "))) {
            // The caption of the clip now starting tells which colour counts as its first picture.
            // Alarm items are captioned "news" and fall through to orange.
            const QString caption = event.mid(5);
            FWant = caption == QLatin1String("red")     ? THue::Red
                    : caption == QLatin1String("green") ? THue::Green
                    : caption == QLatin1String("blue")  ? THue::Blue
                                                        : THue::Orange;
        } else if (event == QLatin1String("frame") && FWaitFrame) {
            // The picture may be drawn before or after mpv reports its first frame.
            FWaitFrame = false;
            if (FFrameAlarmSecond >= 0)
                FFigures.AlarmFrame.Add(now - FFrameAlarmSecond);
            else if (FFrameCutStart >= 0)
                FFigures.CutFrame.Add(now - FFrameCutStart);
            FFrameAlarmSecond = FFrameCutStart = -1;
        }
    }

    void ReadMemory()
    {
        // A single reading depends on which frames and packets are held at that moment, so
        // each figure is the median of ten readings over the last 100 transitions.
        if (FEnds % 10 == 0) {
            const long resident = ResidentKiB();
            const long heap = long(mallinfo2().uordblks / 1024);
            // With Early at 200 the readings at 110, 120 and so on up to 200 are kept. A count
            // below 100 leaves fewer: 50 gives five.
            if (FEnds > FOptions.Early - 100 && FEnds <= FOptions.Early) {
                FFigures.EarlyResident.Add(int(resident));
                FFigures.EarlyHeap.Add(int(heap));
            }
            if (FEnds > FOptions.Count - 100 && FEnds <= FOptions.Count) {
                FFigures.LateResident.Add(int(resident));
                FFigures.LateHeap.Add(int(heap));
            }
            // The heap in use beside the resident size tells a leak from a heap that holds on
            // to freed memory.
            if (FEnds % 200 == 0) {
                std::printf("  after %5d transitions: resident %ld KiB, heap in use %ld KiB\n",
                            FEnds,
                            resident,
                            heap);
                std::fflush(stdout);
            }
        }
        if (FEnds == FOptions.Count)
            FLoop.quit();
    }

    // Black frames and marks are noted before the early return below, so they are followed on
    // frames that no measurement waits for as well.
    void OnFrame(THue hue)
    {
        const int now = Now();
        if (hue != THue::Black)
            FSeenPicture = true;
        else if (FSeenPicture)
            ++FFigures.BlackFrames;
        // A mark is drawn again whenever mpv redraws the frame it holds: its first drawing is
        // when that frame came on screen.
        if ((hue == THue::Grey || hue == THue::White) && hue != FLastHue) {
            FMarkShown = now;
            FMarkIsLast = hue == THue::White;
        }
        FLastHue = hue;
        if (!FWaitPicture || hue != FWant)
            return;
        FWaitPicture = false;
        if (FAlarmSecond >= 0) {
            FFigures.AlarmPicture.Add(now - FAlarmSecond);
            FAlarmSecond = -1;
            // The loop runs on for 1.5 s after the last alarm's picture, so a "frame" trace line
            // that comes after the drawing still gets its sample.
            if (int(FFigures.AlarmPicture.Values.size()) == FOptions.Count)
                QTimer::singleShot(1500, &FLoop, &QEventLoop::quit);
        } else if (FCutStart >= 0) {
            FFigures.CutPicture.Add(now - FCutStart);
            // When the next clip came before the last frame was drawn, the frame before it
            // stood for the clip's end.
            if (FMarkShown >= 0) {
                // White first drawn at 1000, "end" at 1045 and the next picture at 1052 give
                // LastFrameToEnd 45 and ExtraHold 52 - 40 = 12. If only grey was drawn, at 960,
                // the cut counts as not drawn and ExtraHold is 92 - 40 = 52.
                if (FMarkIsLast)
                    FFigures.LastFrameToEnd.Add(FCutStart - FMarkShown);
                else
                    ++FFigures.LastFramesNotDrawn;
                FFigures.ExtraHold.Add(now - FMarkShown - ClipFrameMSecs);
            }
            // Clearing the mark keeps the next cut from being measured from this clip's end when
            // its own marks were not drawn.
            FCutStart = FMarkShown = -1;
            if (int(FFigures.CutPicture.Values.size()) == FOptions.Count)
                FLoop.quit();
        }
    }

    const TShowRunOptions FOptions;
    const bool FMemory, FCuts, FAccuracy;
    // Holds the clips, the list, the ini file and the report pictures, and deletes them with this
    // object; by then the player, local to Run, is gone.
    QTemporaryDir FDir;
    QEventLoop FLoop;
    TShowFigures FFigures;
    int FEnds = 0;
    int FAlarmSecond = -1;
    int FCutStart = -1;
    int FFrameAlarmSecond = -1;
    int FFrameCutStart = -1;
    int FMarkShown = -1;
    bool FMarkIsLast = false;
    bool FWaitFrame = false;
    bool FWaitPicture = false;
    THue FWant = THue::Red;
    THue FLastHue = THue::Black;
    bool FSeenPicture = false;
};

} // namespace

TShowFigures RunShow(const TShowRunOptions &options)
{
    return TShowRun(options).Run();
}

void PrintShowFigures(const TShowRunOptions &options, const TShowFigures &f)
{
    if (options.Mode == QLatin1String("accuracy")) {
        f.AlarmFired.Print("alarm second -> alarm handled");
        f.AlarmFrame.Print("alarm second -> first frame (playback-restart)");
        f.AlarmPicture.Print("alarm second -> picture drawn in the window");
    } else if (options.Mode == QLatin1String("cuts")) {
        f.CutFrame.Print("end of clip -> next first frame");
        f.CutPicture.Print("end of clip -> next picture drawn");
        f.LastFrameToEnd.Print("last frame drawn -> end of clip");
        f.ExtraHold.Print("extra hold: last frame's time on screen - 40 ms");
        std::printf("last frame never drawn: %d of %zu cuts\n",
                    f.LastFramesNotDrawn,
                    f.ExtraHold.Values.size());
    } else {
        // ReadMemoryRun in ShowBenchPrepare.cpp picks the two "resident after" lines out with a
        // regular expression, so their wording must change in both places together. Without
        // samples the figures are -1.
        const int early = f.EarlyResident.Median(), late = f.LateResident.Median();
        std::printf("resident after %d transitions: %d KiB (heap in use %d KiB)\n",
                    options.Early,
                    early,
                    f.EarlyHeap.Median());
        std::printf("resident after %d transitions: %d KiB (heap in use %d KiB)\n",
                    options.Count,
                    late,
                    f.LateHeap.Median());
        std::printf("growth: %d KiB\n", late - early);
    }
    std::printf("black frames drawn after the first picture: %d\n", f.BlackFrames);
    if (!f.PictureCost.Values.empty())
        std::printf("one picture on the GUI thread: median %.2f ms, worst %.2f ms (%zu)\n",
                    f.PictureCost.Median() / 1000.0,
                    f.PictureCost.Max() / 1000.0,
                    f.PictureCost.Values.size());
    if (qEnvironmentVariableIsSet("SEANSOR_BENCH_ALL"))
        for (int v : f.PictureCost.Values)
            std::printf("  %.2f\n", v / 1000.0);
}
