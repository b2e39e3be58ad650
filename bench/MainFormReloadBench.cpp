// The playlist followed on disk (see TContentFollower), measured from outside:
//   reload  a 1,000-item playlist naming 20 clips plays in the window and video window; its
//           file is replaced (written beside it and renamed over it): the time from the rename
//           to the new rows in the show (the 2 s settling, then the read and the check with the
//           FFmpeg probe); then a 10,000-item list replaced the same way while a clip plays: the
//           longest time the GUI thread went without serving a 10 ms timer, and frames drawn
//           late
//   watch   1,000 clips in 20 folders followed while nothing changes: the CPU time of the
//           folder watch and its 5-second looks, as a share of one core
#include "MainFormBenchKit.h"
#include "playlist/FolderWatch.h"
#include "schedule/ContentFollower.h"
#include "ui/mainwindow/ContentSync.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

double CpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1000
           + (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1000;
}

// Writes the list beside `path` and renames it over it, as a sync tool does; the time of the
// rename, in NowMs.
double ReplaceList(const QString &path, int count, const QStringList &clips)
{
    const QString temporary = QFileInfo(path).dir().filePath(".list.apl.part");
    if (!WritePlayList(temporary, count, clips))
        return -1;
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData())
        != 0)
        return -1;
    return NowMs();
}

} // namespace

int RunReload()
{
    QTemporaryDir dir;
    const QStringList clips = MakeClips(dir);
    const QString list = dir.filePath("list.apl");
    if (clips.size() != 20 || !WritePlayList(list, 1000, clips))
        return 1;
    TPlayingWindow window(dir, FormOptions(dir));
    if (!window.Start(list))
        return 1;
    TContentFollower &follower = window.Form.Content().Follower();
    double taken = -1;
    QObject::connect(&follower, &TContentFollower::RowsChanged, [&taken] { taken = NowMs(); });

    // From the last byte of the new list to the new rows in the show, a few times.
    TStats effect;
    for (int round = 0; round < 5; ++round) {
        RunFor(1000);
        // Another list each time: every tenth item from a rotated start.
        QStringList rotated = clips.mid(round) + clips.mid(0, round);
        taken = -1;
        const double renamed = ReplaceList(list, 1000, rotated);
        if (renamed < 0)
            return 1;
        RunFor(10000, [&taken] { return taken >= 0; });
        if (taken < 0) {
            std::printf("reload: the new list was not taken within 10 s\n");
            return 1;
        }
        effect.Values.push_back(taken - renamed);
    }
    std::printf("reload of a 1,000-item playlist naming 20 clips, from the rename to the new "
                "rows (5 times): median %.0f ms, max %.0f ms\n",
                effect.Median(),
                effect.Max());
    PrintFigure("time to take a changed list (settle 2000 ms + check)",
                effect.Max(),
                "ms",
                TSettleTracker::SettleMSecs + 300);

    // A long list replaced while a clip plays: the GUI thread's longest stall.
    if (!WritePlayList(list, 10000, clips))
        return 1;
    taken = -1;
    RunFor(10000, [&taken] { return taken >= 0; });
    RunFor(1000);
    window.Drawn.clear();
    const long long dropped = window.DroppedFrames();
    TStallMeter stalls;
    stalls.Start();
    const double from = NowMs();
    taken = -1;
    if (ReplaceList(list, 10000, clips.mid(3) + clips.mid(0, 3)) < 0)
        return 1;
    RunFor(20000, [&taken] { return taken >= 0; });
    RunFor(1000);
    const double stall = stalls.Stop();
    if (taken < 0) {
        std::printf("reload: the 10,000-item list was not taken within 20 s\n");
        return 1;
    }
    const TDrawnFrames frames(window.Drawn, from, NowMs(), TPlayingWindow::FrameInterval);
    frames.Print("a 10,000-item list reloaded while a clip plays",
                 stall,
                 window.DroppedFrames() - dropped);
    PrintFigure("GUI thread's longest stall while a 10,000-item list is reloaded", stall, "ms", 50);
    return 0;
}

int RunWatch()
{
    QTemporaryDir dir;
    QStringList files;
    for (int folder = 0; folder < 20; ++folder) {
        const QString name = QStringLiteral("folder%1").arg(folder);
        QDir(dir.path()).mkdir(name);
        for (int clip = 0; clip < 50; ++clip) {
            const QString file = dir.filePath(name + QStringLiteral("/clip%1.avi").arg(clip));
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            f.write("clip");
            files << file;
        }
    }
    TFolderWatch watch;
    watch.SetFiles(files);
    constexpr double Span = 60000;
    const double cpuBefore = CpuMs();
    const double before = NowMs();
    // The event loop asleep between events, as the program's is.
    QEventLoop idle;
    QTimer::singleShot(int(Span), &idle, &QEventLoop::quit);
    idle.exec();
    const double cpu = CpuMs() - cpuBefore;
    const double share = cpu / (NowMs() - before) * 100;
    std::printf(
            "1,000 clips in 20 folders followed for %.0f s: %.1f ms of CPU\n", Span / 1000, cpu);
    PrintFigure("CPU of the watch and its looks while idle", share, "% of a core", 0.2);
    return 0;
}
