// The main window under load, measured from outside, each figure printed beside its goal:
//   load    a 10,000-item playlist naming 20 clips, loaded into the window through its
//           document with the FFmpeg probe behind its deadline: the time until the playlist
//           grid is painted, and the longest time the GUI thread went without serving a 10 ms
//           timer meanwhile
//   save    that list saved from the window to its file
//   rows    the playing row moving through 10,000 rows (a fake engine ends each clip): rows the
//           models report changed per change of the sequencer's state, rows the grids
//           repaint, and the time of each change with its repaint
//   video   a 1,000-item playlist loaded while a clip plays in the video window: frames the
//           window drew late, from the times its frames were drawn, beside mpv's own count of
//           frames it dropped
// Without arguments it runs load, save and rows, which need no picture
// (QT_QPA_PLATFORM=offscreen); video needs an X display (xvfb-run).
#include "FakeGraph.h"
#include "FakeTime.h"
#include "app/Player.h"
#include "media/DeadlineProbe.h"
#include "media/MpvGraph.h"
#include "playlist/PlayList.h"
#include "playlist/PlayListFormat.h"
#include "ui/DataGrid.h"
#include "ui/MainForm.h"
#include "ui/MpvVideoWidget.h"
#include "ui/TableModels.h"
#include "ui/Themes.h"
#include "ui/VideoForm.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <mpv/client.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QElapsedTimer Clock;

double NowMs()
{
    return Clock.nsecsElapsed() / 1e6;
}

// Times every paint of a watched widget and every repaint pass of a window, around the whole
// delivery of the event: an event filter would see only its start.
class TBenchApp final : public QApplication
{
public:
    using QApplication::QApplication;

    struct TPaint
    {
        QObject *Widget;
        double Start, End;
        QRect Rect;
    };
    std::vector<QObject *> Watched;
    std::vector<TPaint> Paints;
    // The repaint passes (UpdateRequest) of every window, in milliseconds of work.
    double RepaintMs = 0;
    // Each repaint pass of this window, from its start to its end.
    QObject *TimedWindow = nullptr;
    std::vector<std::pair<double, double>> WindowPasses;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Paint && type != QEvent::UpdateRequest)
            return QApplication::notify(receiver, event);
        const bool watched
                = type == QEvent::Paint
                  && std::find(Watched.begin(), Watched.end(), receiver) != Watched.end();
        const QRect rect = watched ? static_cast<QPaintEvent *>(event)->rect() : QRect();
        const double start = NowMs();
        const bool done = QApplication::notify(receiver, event);
        const double end = NowMs();
        if (watched)
            Paints.push_back({receiver, start, end, rect});
        if (type == QEvent::UpdateRequest)
            RepaintMs += end - start;
        if (type == QEvent::UpdateRequest && receiver == TimedWindow)
            WindowPasses.emplace_back(start, end);
        return done;
    }

    // The end of the first paint of `widget` that began at or after `since`; -1 for none.
    double PaintedAfter(QObject *widget, double since) const
    {
        for (const TPaint &p : Paints) {
            if (p.Widget == widget && p.Start >= since)
                return p.End;
        }
        return -1;
    }
};

TBenchApp *App()
{
    return static_cast<TBenchApp *>(QCoreApplication::instance());
}

// Runs the event loop for `ms`, or until `done` says so.
void RunFor(double ms, const std::function<bool()> &done = {})
{
    const double until = NowMs() + ms;
    while (NowMs() < until && !(done && done()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The longest time the GUI thread went without serving a 10 ms timer.
class TStallMeter
{
public:
    TStallMeter()
    {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
    }
    void Start()
    {
        FLast = NowMs();
        FLongest = 0;
        FTimer.start();
    }
    double Stop()
    {
        Tick();
        FTimer.stop();
        return FLongest;
    }

private:
    void Tick()
    {
        const double now = NowMs();
        FLongest = std::max(FLongest, now - FLast);
        FLast = now;
    }
    QTimer FTimer;
    double FLast = 0;
    double FLongest = 0;
};

struct TStats
{
    std::vector<double> Values;
    double Median() const
    {
        std::vector<double> v = Values;
        std::sort(v.begin(), v.end());
        return v.empty() ? -1 : v[v.size() / 2];
    }
    double Max() const
    {
        return Values.empty() ? -1 : *std::max_element(Values.begin(), Values.end());
    }
};

bool Ffmpeg(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + arguments);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A clip of a moving test picture, so that every frame is a new one, with sound.
bool MakeClip(const QString &path, const QString &size, double seconds)
{
    return Ffmpeg({"-f",
                   "lavfi",
                   "-i",
                   QStringLiteral("testsrc=size=%1:rate=25").arg(size),
                   "-f",
                   "lavfi",
                   "-i",
                   "sine=frequency=440:sample_rate=44100",
                   "-t",
                   QString::number(seconds),
                   "-c:v",
                   "libx264",
                   "-preset",
                   "ultrafast",
                   "-pix_fmt",
                   "yuv420p",
                   "-c:a",
                   "aac",
                   path});
}

// 20 distinct short clips; the probe reads each one for real.
QStringList MakeClips(const QTemporaryDir &dir)
{
    QStringList clips;
    for (int i = 0; i < 20; ++i) {
        const QString path = dir.filePath(QStringLiteral("clip-%1.mp4").arg(i, 2, 10, QChar('0')));
        if (!MakeClip(path, QStringLiteral("%1x%2").arg(160 + 16 * i).arg(90 + 8 * i), 1.0))
            return {};
        clips << path;
    }
    return clips;
}

// `count` items cycling over `clips`; every hundredth is scheduled once, each at its own time
// between 01:00 and 23:04, so the schedule grid has rows of both kinds.
bool WritePlayList(const QString &path, int count, const QStringList &clips)
{
    TPlayList list;
    for (int i = 0; i < count; ++i) {
        TAVIItem *item = list.AVIList().Add();
        item->SetActive(true);
        item->SetCaption(QStringLiteral("Ролик %1").arg(i + 1));
        item->SetFileName(clips[i % clips.size()]);
        item->SetDuration(1.0 / 86400);
        if (i % 100 == 99) {
            item->SetSchedule(true);
            item->SetFirstRun((1 + (i / 100) % 23) / 24.0 + (i / 2300) / 1440.0);
            item->SetRepCount(1);
        }
    }
    return SavePlayListFile(path, list).Ok();
}

TMainForm::TOptions FormOptions(const QTemporaryDir &dir)
{
    TMainForm::TOptions options;
    options.IniFileName = dir.filePath(QStringLiteral("bench.ini"));
    options.HomeDir = dir.path();
    options.IsPlayable = [](const QString &fileName) {
        return CheckPlayability(*MakeGuardedProbe(), fileName);
    };
    // A message would wait for an operator; here it is printed and answered.
    options.Ask = [](const TMsgRequest &request) {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.Text));
        return int(mrOk);
    };
    return options;
}

void ShowAndSettle(QWidget &form)
{
    form.show();
    form.activateWindow();
    RunFor(500);
}

void PrintFigure(const char *what, double value, const char *unit, double goal)
{
    std::printf("  %-52s %8.1f %s   (goal <= %g %s: %s)\n",
                what,
                value,
                unit,
                goal,
                unit,
                value <= goal ? "met" : "MISSED");
}

// Loads `listFile` into the window and waits for the playlist grid to paint its new rows.
struct TLoadFigures
{
    bool Ok = false;
    double Returned = 0; // LoadPlayList returned, ms after the call
    double Painted = -1; // the grid's first paint after it ended, ms after the call
    double LongestStall = 0;
    bool Banner = false;
};

TLoadFigures LoadIntoWindow(TMainForm &form, const QString &listFile, int expectedRows)
{
    TLoadFigures f;
    QWidget *viewport = form.FileGrid().viewport();
    // The progress banner shows after half a second; whether it did is worth knowing.
    QTimer bannerWatch;
    QObject::connect(&bannerWatch, &QTimer::timeout, [&f] {
        for (QWidget *w : QApplication::topLevelWidgets())
            f.Banner = f.Banner || (w->objectName() == "WaitingForm" && w->isVisible());
    });
    bannerWatch.start(50);
    TStallMeter stalls;
    const double start = NowMs();
    stalls.Start();
    form.Document().LoadPlayList(listFile);
    const double returned = NowMs();
    RunFor(5000, [&] { return App()->PaintedAfter(viewport, returned) >= 0; });
    f.LongestStall = stalls.Stop();
    bannerWatch.stop();
    f.Returned = returned - start;
    const double painted = App()->PaintedAfter(viewport, returned);
    f.Painted = painted < 0 ? -1 : painted - start;
    f.Ok = form.FileModel().rowCount() == expectedRows && painted >= 0;
    return f;
}

int RunLoadAndSave(bool load, bool save)
{
    QTemporaryDir dir;
    const QStringList clips = MakeClips(dir);
    const QString listFile = dir.filePath(QStringLiteral("10000.apl"));
    if (clips.isEmpty() || !WritePlayList(listFile, 10000, clips)) {
        std::fprintf(stderr, "could not make the clips or the playlist\n");
        return 1;
    }
    TThemeRegistry themes(QApplication::palette());
    TPlayer::TOptions playerOptions;
    playerOptions.IniFileName = dir.filePath(QStringLiteral("bench.ini"));
    playerOptions.Headless = true;
    TPlayer player(playerOptions);
    TMainForm form(player.Show(), themes, FormOptions(dir));
    App()->Watched = {form.FileGrid().viewport()};
    ShowAndSettle(form);

    // The first load also fills the page cache and loads FFmpeg's codecs; the next ones
    // replace 10,000 rows by 10,000.
    std::printf("load of a 10,000-item playlist naming 20 clips into the main window\n");
    TStats painted, stalls;
    for (int pass = 1; pass <= 3; ++pass) {
        const TLoadFigures f = LoadIntoWindow(form, listFile, 10000);
        if (!f.Ok) {
            std::fprintf(stderr, "the load did not fill and paint the grid\n");
            return 1;
        }
        std::printf("  pass %d: load returned %6.1f ms, grid painted %6.1f ms, longest stall "
                    "%5.1f ms, banner %s\n",
                    pass,
                    f.Returned,
                    f.Painted,
                    f.LongestStall,
                    f.Banner ? "shown" : "not shown");
        painted.Values.push_back(f.Painted);
        stalls.Values.push_back(f.LongestStall);
    }
    if (load) {
        PrintFigure("time to a painted grid (worst pass)", painted.Max(), "ms", 1000);
        PrintFigure("longest stall of the GUI thread (worst pass)", stalls.Max(), "ms", 50);
    }
    if (!save)
        return 0;

    std::printf("save of the 10,000-item playlist from the main window\n");
    const QString saved = dir.filePath(QStringLiteral("saved.apl"));
    QFile::copy(listFile, saved);
    if (!form.Document().LoadPlayList(saved))
        return 1;
    TStats saves;
    for (int pass = 0; pass < 10; ++pass) {
        const double start = NowMs();
        if (!form.Document().SavePlayList()) {
            std::fprintf(stderr, "the save failed\n");
            return 1;
        }
        saves.Values.push_back(NowMs() - start);
        RunFor(20);
    }
    std::printf("  %zu saves of %lld bytes: median %.1f ms\n",
                saves.Values.size(),
                QFile(saved).size(),
                saves.Median());
    PrintFigure("save (worst of 10)", saves.Max(), "ms", 100);
    return 0;
}

// A probe that finds every file playable and a second long, for the fake engine's show.
class TFakeProbe final : public IMediaProbe
{
public:
    TProbeResult Probe(const QString &) override { return {TProbeVerdict::Ok, 1000, 2, 2}; }
};

// Rows of `grid` that `rect` paints more of than the one-pixel grid line between two rows.
int RowsCovered(const QTableView &grid, const QRect &rect)
{
    int rows = 0;
    const int last = grid.rowAt(rect.bottom()) >= 0 ? grid.rowAt(rect.bottom())
                                                    : grid.model()->rowCount() - 1;
    for (int row = grid.rowAt(rect.top()); row >= 0 && row <= last; ++row) {
        const int top = grid.rowViewportPosition(row);
        const int bottom = top + grid.rowHeight(row) - 1;
        if (std::min(bottom, rect.bottom()) - std::max(top, rect.top()) + 1 > 1)
            ++rows;
    }
    return rows;
}

bool InSight(const QTableView &grid, int row)
{
    const int top = grid.rowViewportPosition(row);
    return row >= 0 && top < grid.viewport()->height() && top + grid.rowHeight(row) > 0;
}

int RunRows()
{
    QTemporaryDir dir;
    // The fake engine plays nothing: empty files are enough, and no probe reads them.
    QStringList clips;
    for (int i = 0; i < 20; ++i) {
        clips << dir.filePath(QStringLiteral("clip-%1.mp4").arg(i));
        QFile file(clips.back());
        if (!file.open(QIODevice::WriteOnly))
            return 1;
    }
    const QString listFile = dir.filePath(QStringLiteral("10000.apl"));
    if (!WritePlayList(listFile, 10000, clips))
        return 1;

    TFakeGraph graph;
    TFakeProbe probe;
    TFakeTime time(Hms(0, 0, 30)); // before every alarm of the list, and it stands still
    TShow show(graph, probe, time);
    TThemeRegistry themes(QApplication::palette());
    TMainForm::TOptions options = FormOptions(dir);
    options.IsPlayable = {};
    TMainForm form(show, themes, options);
    QWidget *files = form.FileGrid().viewport();
    QWidget *schedule = form.ScheduleGrid().viewport();
    App()->Watched = {files, schedule};
    ShowAndSettle(form);
    if (!form.Document().LoadPlayList(listFile) || form.FileModel().rowCount() != 10000)
        return 1;
    RunFor(300);
    form.Action(TMainForm::acPlay)->trigger();
    graph.Deliver();
    RunFor(300);
    if (!show.Sequencer().Playing())
        return 1;

    int changes = 0, fileRows = 0, scheduleRows = 0, counted = 0, maxRowsPerChange = 0;
    // Connected after the window's own handler, so it runs once the window has reacted.
    QObject::connect(&show.Sequencer(), &TSequencer::StateChanged, [&] {
        ++changes;
        maxRowsPerChange = std::max(maxRowsPerChange, fileRows + scheduleRows - counted);
        counted = fileRows + scheduleRows;
    });
    const auto countRows = [](int &rows) {
        return [&rows](const QModelIndex &top, const QModelIndex &bottom) {
            rows += bottom.row() - top.row() + 1;
        };
    };
    QObject::connect(&form.FileModel(), &QAbstractItemModel::dataChanged, countRows(fileRows));
    QObject::connect(
            &form.ScheduleModel(), &QAbstractItemModel::dataChanged, countRows(scheduleRows));

    const int rowHeight = form.FileGrid().rowHeight(0);
    const int visibleRows = (files->height() + rowHeight - 1) / rowHeight;
    std::printf("the playing row moves on, 10,000 rows in the playlist grid (%d of them in "
                "sight, %d px a row)\n",
                visibleRows,
                rowHeight);
    TStats visibleCost, hiddenCost;
    int totalChanges = 0, totalFileRows = 0, totalScheduleRows = 0;
    int paintedRowsMax = 0, hiddenPaints = 0, schedulePaints = 0;
    const int transitions = 2 * visibleRows;
    for (int i = 0; i < transitions; ++i) {
        changes = fileRows = scheduleRows = counted = 0;
        App()->RepaintMs = 0;
        App()->Paints.clear();
        const int playingRow = show.FileList().RowOfFileID(show.Sequencer().CurFileID());
        const double start = NowMs();
        graph.End();
        const double changed = NowMs() - start;
        // Long enough for the window's next repaint pass, which a platform may pace.
        RunFor(60);
        const double cost = changed + App()->RepaintMs;
        const int nextRow = show.FileList().RowOfFileID(show.Sequencer().CurFileID());
        const bool inSight
                = InSight(form.FileGrid(), playingRow) || InSight(form.FileGrid(), nextRow);
        (inSight ? visibleCost : hiddenCost).Values.push_back(cost);
        totalChanges += changes;
        totalFileRows += fileRows;
        totalScheduleRows += scheduleRows;
        int paintedRows = 0;
        for (const TBenchApp::TPaint &p : App()->Paints) {
            if (p.Widget == files)
                paintedRows += RowsCovered(form.FileGrid(), p.Rect);
            else
                ++schedulePaints;
        }
        paintedRowsMax = std::max(paintedRowsMax, paintedRows);
        if (!inSight && paintedRows > 0)
            ++hiddenPaints;
    }
    std::printf("  %d clip ends: %d state changes, %d file rows and %d schedule rows reported "
                "changed\n",
                transitions,
                totalChanges,
                totalFileRows,
                totalScheduleRows);
    std::printf("  rows reported changed per state change: at most %d (the row left and the "
                "row reached: 2)\n",
                maxRowsPerChange);
    std::printf("  playlist grid rows repainted per clip end: at most %d; repaints for rows out "
                "of sight: %d; schedule grid repaints: %d\n",
                paintedRowsMax,
                hiddenPaints,
                schedulePaints);
    std::printf("  change with its repaint, rows in sight:     median %.2f ms, max %.2f ms\n",
                visibleCost.Median(),
                visibleCost.Max());
    std::printf("  change with its repaint, rows out of sight: median %.2f ms, max %.2f ms\n",
                hiddenCost.Median(),
                hiddenCost.Max());

    // For scale: the same grid repainted whole.
    TStats whole;
    for (int i = 0; i < 10; ++i) {
        App()->RepaintMs = 0;
        files->update();
        RunFor(60);
        whole.Values.push_back(App()->RepaintMs);
    }
    std::printf("  the whole playlist grid repainted, for scale: median %.2f ms\n", whole.Median());
    PrintFigure("rows repainted per change, beyond the 2 that changed",
                std::max(0, paintedRowsMax - 2),
                "rows",
                0);
    form.Action(TMainForm::acStop)->trigger();
    return 0;
}

// Frames the video window drew in a stretch of time. A frame is due every `interval` ms;
// after a frame drawn at a, the next draw at b leaves the frames due at a+interval,
// a+2*interval, ... until b, late by b minus their time: those more than one interval late
// number ceil((b-a)/interval)-2. It takes the frame drawn at a as on time, which the gaps
// before it show.
struct TDrawnFrames
{
    int Count = 0;
    double LongestGap = 0;
    int Late = 0;
    TStats Passes; // the video window's repaint passes, ms

    TDrawnFrames(const std::vector<double> &drawn, double from, double to, double interval)
    {
        for (const auto &[start, end] : App()->WindowPasses) {
            if (start >= from && end <= to)
                Passes.Values.push_back(end - start);
        }
        for (size_t i = 1; i < drawn.size(); ++i) {
            if (drawn[i] < from || drawn[i - 1] > to)
                continue;
            ++Count;
            const double gap = drawn[i] - drawn[i - 1];
            LongestGap = std::max(LongestGap, gap);
            if (gap > 2 * interval)
                Late += int(std::ceil(gap / interval)) - 2;
        }
    }
    void Print(const char *what, double stall, long long mpvDropped) const
    {
        std::printf("  %s\n    %d frames drawn, longest gap %.1f ms, %d late by more than a frame; "
                    "mpv frame-drop-count +%lld\n    longest stall of the GUI thread %.1f ms; "
                    "the video window's repaint pass median %.1f ms, max %.1f ms\n",
                    what,
                    Count,
                    LongestGap,
                    Late,
                    mpvDropped,
                    stall,
                    Passes.Median(),
                    Passes.Max());
    }
};

long long MpvCount(mpv_handle *handle, const char *property)
{
    int64_t value = -1;
    mpv_get_property(handle, property, MPV_FORMAT_INT64, &value);
    return value;
}

int RunVideo()
{
    QTemporaryDir dir;
    const QStringList clips = MakeClips(dir);
    const QString playing = dir.filePath(QStringLiteral("playing.mp4"));
    const QString first = dir.filePath(QStringLiteral("first.apl"));
    const QString next = dir.filePath(QStringLiteral("1000.apl"));
    if (clips.isEmpty() || !MakeClip(playing, QStringLiteral("640x360"), 30)
        || !WritePlayList(first, 1, {playing}) || !WritePlayList(next, 1000, clips)) {
        std::fprintf(stderr, "could not make the clips or the playlists\n");
        return 1;
    }
    TThemeRegistry themes(QApplication::palette());
    TPlayer::TOptions playerOptions;
    playerOptions.IniFileName = dir.filePath(QStringLiteral("bench.ini"));
    TPlayer player(playerOptions);
    TVideoForm *video = player.VideoForm();
    TMainForm::TOptions options = FormOptions(dir);
    options.VideoForm = video;
    TMainForm form(player.Show(), themes, options);
    App()->Watched = {form.FileGrid().viewport()};
    ShowAndSettle(form);
    video->setGeometry(400, 300, 640, 360);
    App()->TimedWindow = video;
    // Stamped where the window makes its picture, on the GUI thread: a frame that thread could
    // not draw in time shows here as a gap, whatever mpv makes of it.
    std::vector<double> drawn;
    video->Video().SetFrameProbe([&drawn](QRgb) { drawn.push_back(NowMs()); });
    if (!form.StartUnattended(first)) {
        std::fprintf(stderr, "the clip did not start\n");
        return 1;
    }
    mpv_handle *mpv = player.Graph().Handle();
    const double interval = 40; // 25 fps
    RunFor(1000);

    // Two seconds of playing alone, for the jitter of this machine.
    TStallMeter stalls;
    long long dropped = MpvCount(mpv, "frame-drop-count");
    const double quietStart = NowMs();
    stalls.Start();
    RunFor(2000);
    const double quietStall = stalls.Stop();
    const TDrawnFrames quiet(drawn, quietStart, NowMs(), interval);
    const long long quietDropped = MpvCount(mpv, "frame-drop-count") - dropped;

    // The load, and a second after it.
    dropped = MpvCount(mpv, "frame-drop-count");
    const long long delayed = MpvCount(mpv, "vo-delayed-frame-count");
    const double loadStart = NowMs();
    const TLoadFigures f = LoadIntoWindow(form, next, 1000);
    const double loadEnd = NowMs();
    RunFor(1000);
    const TDrawnFrames load(drawn, loadStart, loadEnd + 1000, interval);
    const long long loadDropped = MpvCount(mpv, "frame-drop-count") - dropped;
    const long long loadDelayed = MpvCount(mpv, "vo-delayed-frame-count") - delayed;

    // For calibration: the GUI thread held for 200 ms on purpose, which must show as about
    // four frames late.
    RunFor(500);
    dropped = MpvCount(mpv, "frame-drop-count");
    const double heldStart = NowMs();
    while (NowMs() < heldStart + 200) {
    }
    RunFor(1000);
    const TDrawnFrames held(drawn, heldStart - 200, heldStart + 1200, interval);
    const long long heldDropped = MpvCount(mpv, "frame-drop-count") - dropped;
    player.Show().Stop();
    if (!f.Ok) {
        std::fprintf(stderr, "the load did not fill and paint the grid\n");
        return 1;
    }

    std::printf("load of a 1,000-item playlist naming 20 clips while a 25 fps clip plays in the "
                "video window\n");
    std::printf("  load returned %.1f ms, grid painted %.1f ms\n", f.Returned, f.Painted);
    quiet.Print("2 s of playing alone", quietStall, quietDropped);
    load.Print("the load, and 1 s after it (the stall: until the grid was painted)",
               f.LongestStall,
               loadDropped);
    held.Print("the GUI thread held for 200 ms on purpose, for scale", 200, heldDropped);
    std::printf("  mpv vo-delayed-frame-count over the load: +%lld (counted in display-sync "
                "mode only)\n",
                loadDelayed);
    PrintFigure("frames drawn more than one interval late", load.Late, "frames", 0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    TBenchApp app(argc, argv);
    Clock.start();
    QStringList modes = QApplication::arguments().mid(1);
    if (modes.isEmpty())
        modes = {"load", "save", "rows"};
    for (const QString &mode : modes) {
        if (mode != "load" && mode != "save" && mode != "rows" && mode != "video") {
            std::fprintf(stderr, "usage: seansor-mainform-bench [load] [save] [rows] [video]\n");
            return 2;
        }
    }
    int result = 0;
    if (modes.contains("load") || modes.contains("save"))
        result |= RunLoadAndSave(modes.contains("load"), modes.contains("save"));
    if (modes.contains("rows"))
        result |= RunRows();
    if (modes.contains("video"))
        result |= RunVideo();
    return result;
}
