// The main window under load, measured from outside, each figure printed beside its goal:
//   load      a 10,000-item playlist naming 20 clips, loaded into the window through its
//             document with the FFmpeg probe behind its deadline: the time until the playlist
//             grid is painted, and the longest time the GUI thread went without serving a
//             10 ms timer meanwhile
//   save      that list saved from the window to its file
//   rows      the playing row moving through 10,000 rows (a fake engine ends each clip): rows
//             the models report changed per change of the sequencer's state, rows the grids
//             repaint, and the time of each change with its repaint
//   video     a 1,000-item playlist loaded while a clip plays in the video window: frames the
//             window drew late, from the times its frames were drawn, beside mpv's own count
//             of frames it dropped
//   addfiles  "Добавить несколько" on 500 clip files while a clip plays in the video window:
//             the longest stall of the GUI thread, frames drawn late, the command's time, and
//             for comparison the same files probed one by one on one thread
//   move      1,000 of 10,000 rows (every tenth, or a block) dropped elsewhere through the
//             playlist grid's drop: the time from the drop to the end of the grid's repaint,
//             and the order the rows end in
//   reload    a changed playlist file taken by the window that follows it, and the GUI thread
//             meanwhile (MainFormReloadBench.cpp)
//   watch     the CPU of following 1,000 clips in 20 folders while nothing changes
// Without arguments it runs load, save, rows and move, which need no picture
// (QT_QPA_PLATFORM=offscreen); video, addfiles and reload need an X display (xvfb-run).
#include "FakeGraph.h"
#include "FakeTime.h"
#include "MainFormBenchKit.h"
#include "ui/grid/DataGrid.h"
#include "ui/grid/TableModels.h"
#include "ui/mainwindow/VideoForm.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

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
    TFakeShowWindow window(dir);
    TMainForm &form = window.Form;
    TShow &show = window.Show;
    TFakeGraph &graph = window.Graph;
    QWidget *files = form.FileGrid().viewport();
    QWidget *schedule = form.ScheduleGrid().viewport();
    App()->Watched = {files, schedule};
    if (!window.Start(10000))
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
        const int playingRow = show.FileList().RowOfId(show.Sequencer().CurFileID());
        const double start = NowMs();
        graph.End();
        const double changed = NowMs() - start;
        // Long enough for the window's next repaint pass, which a platform may pace.
        RunFor(60);
        const double cost = changed + App()->RepaintMs;
        const int nextRow = show.FileList().RowOfId(show.Sequencer().CurFileID());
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
    TPlayingWindow window(dir, FormOptions(dir));
    if (!window.Start(first)) {
        std::fprintf(stderr, "the clip did not start\n");
        return 1;
    }
    TMainForm &form = window.Form;
    const std::vector<double> &drawn = window.Drawn;
    const double interval = TPlayingWindow::FrameInterval;

    // Two seconds of playing alone, for the jitter of this machine.
    TStallMeter stalls;
    long long dropped = window.DroppedFrames();
    const double quietStart = NowMs();
    stalls.Start();
    RunFor(2000);
    const double quietStall = stalls.Stop();
    const TDrawnFrames quiet(drawn, quietStart, NowMs(), interval);
    const long long quietDropped = window.DroppedFrames() - dropped;

    // The load, and a second after it.
    dropped = window.DroppedFrames();
    const long long delayed = window.DelayedFrames();
    const double loadStart = NowMs();
    const TLoadFigures f = LoadIntoWindow(form, next, 1000);
    const double loadEnd = NowMs();
    RunFor(1000);
    const TDrawnFrames load(drawn, loadStart, loadEnd + 1000, interval);
    const long long loadDropped = window.DroppedFrames() - dropped;
    const long long loadDelayed = window.DelayedFrames() - delayed;

    // For calibration: the GUI thread held for 200 ms on purpose, which must show as about
    // four frames late.
    RunFor(500);
    dropped = window.DroppedFrames();
    const double heldStart = NowMs();
    while (NowMs() < heldStart + 200) {
    }
    RunFor(1000);
    const TDrawnFrames held(drawn, heldStart - 200, heldStart + 1200, interval);
    const long long heldDropped = window.DroppedFrames() - dropped;
    window.Player.Show().Stop();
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
    StartClock();
    const QStringList known
            = {"load", "save", "rows", "video", "addfiles", "move", "reload", "watch"};
    QStringList modes = QApplication::arguments().mid(1);
    if (modes.isEmpty())
        modes = {"load", "save", "rows", "move"};
    for (const QString &mode : modes) {
        if (!known.contains(mode)) {
            std::fprintf(stderr,
                         "usage: seansor-mainform-bench [load] [save] [rows] [video] [addfiles] "
                         "[move] [reload] [watch]\n");
            return 2;
        }
    }
    int result = 0;
    if (modes.contains("load") || modes.contains("save"))
        result |= RunLoadAndSave(modes.contains("load"), modes.contains("save"));
    if (modes.contains("rows"))
        result |= RunRows();
    if (modes.contains("move"))
        result |= RunMove();
    if (modes.contains("video"))
        result |= RunVideo();
    if (modes.contains("addfiles"))
        result |= RunAddFiles();
    if (modes.contains("reload"))
        result |= RunReload();
    if (modes.contains("watch"))
        result |= RunWatch();
    return result;
}
