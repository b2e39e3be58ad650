// The show in a real window, measured from the outside of the sequencer:
//   accuracy [N]     N alarms three seconds apart: from the start of each alarm's second to the
//                    scheduled clip's first frame (mpv's playback-restart) and to its picture
//                    drawn in the window
//   cuts [N]         N loop transitions: from the end of one clip to the next clip's first frame
//                    and to its picture drawn, and every black frame drawn after the first picture
//   memory [N] [M]   resident size after M and after N transitions of 0.2 s clips (each the
//                    median of ten readings over the 100 transitions before it)
// Run it on a display (xvfb-run does). Prints medians and the worst case. For the memory run,
// SEANSOR_BENCH_CLIP_MSECS sets the clips' length and SEANSOR_BENCH_HEADLESS drops the window.
#include "app/Player.h"
#include "playlist/PlayList.h"
#include "playlist/PlayListFormat.h"
#include "ui/MpvVideoWidget.h"
#include "ui/VideoForm.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int Now()
{
    return QTime::currentTime().msecsSinceStartOfDay();
}

bool MakeClip(const QString &path, const QString &colour, double seconds)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-nostdin", "-v",
             "error",    "-y",
             "-f",       "lavfi",
             "-i",       QStringLiteral("color=c=%1:size=640x360:rate=25").arg(colour),
             "-f",       "lavfi",
             "-i",       "anullsrc=channel_layout=stereo:sample_rate=44100",
             "-t",       QString::number(seconds),
             "-c:v",     "libx264",
             "-preset",  "veryfast",
             "-pix_fmt", "yuv420p",
             "-c:a",     "aac",
             path});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TAVIItem *AddItem(TPlayList &list, const QString &caption, const QString &file, double seconds)
{
    TAVIItem *item = list.AVIList().Add();
    item->SetActive(true);
    item->SetCaption(caption);
    item->SetFileName(file);
    item->SetDuration(seconds / 86400);
    return item;
}

struct TStats
{
    std::vector<int> Values;
    void Add(int v) { Values.push_back(v); }
    int Median() const
    {
        if (Values.empty())
            return -1;
        std::vector<int> v = Values;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    void Print(const char *what) const
    {
        if (Values.empty()) {
            std::printf("%-44s no samples\n", what);
            return;
        }
        std::vector<int> v = Values;
        std::sort(v.begin(), v.end());
        std::printf("%-44s median %4d ms, min %4d, max %4d (%zu samples)\n",
                    what,
                    v[v.size() / 2],
                    v.front(),
                    v.back(),
                    v.size());
    }
};

// Colours of the clips, as the frame probe sees their centre.
enum class THue { Black, Red, Green, Blue, Orange, Other };

THue HueOf(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r < 16 && g < 16 && b < 16)
        return THue::Black;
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

class TBench
{
public:
    explicit TBench(const QString &mode, int count, int early)
        : FMode(mode)
        , FCount(count)
        , FEarly(early)
    {}

    int Run()
    {
        if (!FDir.isValid())
            return 1;
        const bool memory = FMode == QLatin1String("memory");
        const double loopSeconds
                = memory ? qEnvironmentVariableIntValue("SEANSOR_BENCH_CLIP_MSECS") > 0
                                   ? qEnvironmentVariableIntValue("SEANSOR_BENCH_CLIP_MSECS")
                                             / 1000.0
                                   : 0.2
                         : 1.0;
        const QString red = FDir.filePath("red.mp4"), green = FDir.filePath("green.mp4"),
                      blue = FDir.filePath("blue.mp4"), orange = FDir.filePath("orange.mp4");
        if (!MakeClip(red, "red", loopSeconds) || !MakeClip(green, "green", loopSeconds)
            || !MakeClip(blue, "blue", loopSeconds) || !MakeClip(orange, "orange", 1.0)) {
            std::fprintf(stderr, "ffmpeg could not make the clips\n");
            return 1;
        }
        TPlayList list;
        AddItem(list, "red", red, loopSeconds);
        AddItem(list, "green", green, loopSeconds);
        AddItem(list, "blue", blue, loopSeconds);
        if (FMode == QLatin1String("accuracy")) {
            // One alarm every three seconds from five seconds on.
            const int first = (Now() / 1000 + 5) * 1000;
            for (int i = 0; i < FCount; ++i) {
                TAVIItem *item = AddItem(list, "news", orange, 1.0);
                item->SetSchedule(true);
                item->SetFirstRun(double((first + i * 3000) % 86400000) / 86400000);
                item->SetRepCount(1);
            }
        }
        const QString listFile = FDir.filePath("bench.apl");
        if (!SavePlayListFile(listFile, list).Ok())
            return 1;

        TPlayer::TOptions options;
        options.IniFileName = FDir.filePath("bench.ini");
        options.Headless = qEnvironmentVariableIsSet("SEANSOR_BENCH_HEADLESS");
        TPlayer player(options);
        QObject::connect(&player, &TPlayer::Message, [](const QString &m) {
            std::fprintf(stderr, "%s\n", qPrintable(m));
        });
        QObject::connect(
                &player, &TPlayer::TraceLine, [this](const QString &line) { OnTrace(line); });
        TShow &show = player.Show();
        if (!show.Load(listFile))
            return 1;
        if (TVideoForm *form = player.VideoForm()) {
            form->setGeometry(100, 100, 640, 360);
            form->show();
            form->Video().SetFrameProbe([this](QRgb c) { OnFrame(HueOf(c)); });
        }
        if (show.Play().Outcome != TSequencer::TPlayOutcome::Started)
            return 1;
        // Enough for every mode with room to spare; the bench ends as soon as it has its count.
        QTimer::singleShot(memory ? 3600000 : 30000 + FCount * 3500, qApp, &QApplication::quit);
        QApplication::exec();
        Print();
        return 0;
    }

private:
    void OnTrace(const QString &event)
    {
        const int now = Now();
        if (event.startsWith(QLatin1String("alarm "))) {
            FAlarmSecond = QTime::fromString(event.mid(6), "HH:mm:ss").msecsSinceStartOfDay();
            FAlarmFired.Add(now - FAlarmSecond);
            FWaitFrame = FWaitPicture = true;
            FFrameAlarmSecond = FAlarmSecond;
            FCutStart = FFrameCutStart = -1;
            FWant = THue::Orange;
        } else if (event == QLatin1String("end")) {
            ++FEnds;
            if (FMode == QLatin1String("memory")) {
                // A single reading depends on which frames and packets are held at that moment,
                // so each figure is the median of ten readings over the last 100 transitions.
                if (FEnds % 10 == 0) {
                    const long resident = ResidentKiB();
                    const long heap = long(mallinfo2().uordblks / 1024);
                    if (FEnds > FEarly - 100 && FEnds <= FEarly) {
                        FEarlyResident.Add(int(resident));
                        FEarlyHeap.Add(int(heap));
                    }
                    if (FEnds > FCount - 100 && FEnds <= FCount) {
                        FLateResident.Add(int(resident));
                        FLateHeap.Add(int(heap));
                    }
                    // The heap in use beside the resident size tells a leak from a heap that
                    // holds on to freed memory.
                    if (FEnds % 200 == 0) {
                        std::printf(
                                "  after %5d transitions: resident %ld KiB, heap in use %ld KiB\n",
                                FEnds,
                                resident,
                                heap);
                        std::fflush(stdout);
                    }
                }
                if (FEnds == FCount)
                    QApplication::quit();
            }
            if (FAlarmSecond < 0 && FMode == QLatin1String("cuts")) {
                FCutStart = FFrameCutStart = now;
                FWaitFrame = FWaitPicture = true;
            }
        } else if (event.startsWith(QLatin1String("play "))) {
            const QString caption = event.mid(5);
            FWant = caption == QLatin1String("red")     ? THue::Red
                    : caption == QLatin1String("green") ? THue::Green
                    : caption == QLatin1String("blue")  ? THue::Blue
                                                        : THue::Orange;
        } else if (event == QLatin1String("frame") && FWaitFrame) {
            // The picture may be drawn before or after mpv reports its first frame.
            FWaitFrame = false;
            if (FFrameAlarmSecond >= 0)
                FAlarmFrame.Add(now - FFrameAlarmSecond);
            else if (FFrameCutStart >= 0)
                FCutFrame.Add(now - FFrameCutStart);
            FFrameAlarmSecond = FFrameCutStart = -1;
        }
    }

    void OnFrame(THue hue)
    {
        const int now = Now();
        if (hue != THue::Black)
            FSeenPicture = true;
        else if (FSeenPicture)
            ++FBlackFrames;
        if (!FWaitPicture || hue != FWant)
            return;
        FWaitPicture = false;
        if (FAlarmSecond >= 0) {
            FAlarmPicture.Add(now - FAlarmSecond);
            FAlarmSecond = -1;
            if (int(FAlarmPicture.Values.size()) == FCount)
                QTimer::singleShot(1500, qApp, &QApplication::quit);
        } else if (FCutStart >= 0) {
            FCutPicture.Add(now - FCutStart);
            FCutStart = -1;
            if (int(FCutPicture.Values.size()) == FCount)
                QApplication::quit();
        }
    }

    void Print() const
    {
        if (FMode == QLatin1String("accuracy")) {
            FAlarmFired.Print("alarm second -> alarm handled");
            FAlarmFrame.Print("alarm second -> first frame (playback-restart)");
            FAlarmPicture.Print("alarm second -> picture drawn in the window");
        } else if (FMode == QLatin1String("cuts")) {
            FCutFrame.Print("end of clip -> next first frame");
            FCutPicture.Print("end of clip -> next picture drawn");
        } else {
            const int early = FEarlyResident.Median(), late = FLateResident.Median();
            std::printf("resident after %d transitions: %d KiB (heap in use %d KiB)\n",
                        FEarly,
                        early,
                        FEarlyHeap.Median());
            std::printf("resident after %d transitions: %d KiB (heap in use %d KiB)\n",
                        FCount,
                        late,
                        FLateHeap.Median());
            std::printf("growth: %d KiB\n", late - early);
        }
        std::printf("black frames drawn after the first picture: %d\n", FBlackFrames);
    }

    QString FMode;
    int FCount;
    int FEarly;
    QTemporaryDir FDir;
    int FEnds = 0;
    int FAlarmSecond = -1;
    int FCutStart = -1;
    int FFrameAlarmSecond = -1;
    int FFrameCutStart = -1;
    bool FWaitFrame = false;
    bool FWaitPicture = false;
    THue FWant = THue::Red;
    bool FSeenPicture = false;
    int FBlackFrames = 0;
    TStats FEarlyResident, FLateResident, FEarlyHeap, FLateHeap;
    TStats FAlarmFired, FAlarmFrame, FAlarmPicture, FCutFrame, FCutPicture;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    const QString mode = args.value(0);
    if (mode != QLatin1String("accuracy") && mode != QLatin1String("cuts")
        && mode != QLatin1String("memory")) {
        std::fprintf(stderr, "usage: seansor-show-bench accuracy|cuts [N] | memory [N] [M]\n");
        return 2;
    }
    const int count = args.size() > 1 ? args[1].toInt() : (mode == "memory" ? 2000 : 20);
    const int early = args.size() > 2 ? args[2].toInt() : 200;
    return TBench(mode, count, early).Run();
}
