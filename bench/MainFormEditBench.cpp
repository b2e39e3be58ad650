// The operator's list editing in the main window, for the benchmark's addfiles and move modes.
#include "MainFormBenchKit.h"
#include "engine/DeadlineProbe.h"
#include "playlist/FileCheck.h"
#include "ui/grid/DataGrid.h"
#include "ui/grid/TableModels.h"

#include <QAction>
#include <QDropEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Counts the banner's windows as they are shown: each update of its text may make a new one.
class TBannerCount final : public QObject
{
public:
    TBannerCount() { qApp->installEventFilter(this); }
    ~TBannerCount() override { qApp->removeEventFilter(this); }
    int Shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == "WaitingForm")
            ++Shown;
        return false;
    }
};

// `count` names in a folder of their own, each a hard link to (or else a copy of) one of
// `clips` in turn: distinct names, so the probe reads every one of them.
QStringList LinkClips(const QTemporaryDir &dir, const QStringList &clips, int count)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(dir.path().toStdString()) / "added";
    std::error_code error;
    fs::create_directory(folder, error);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const fs::path name
                = folder
                  / QStringLiteral("clip %1.mp4").arg(i + 1, 3, 10, QChar('0')).toStdString();
        const fs::path clip = clips[i % clips.size()].toStdString();
        fs::create_hard_link(clip, name, error);
        if (error && !fs::copy_file(clip, name, error))
            return {};
        names << QString::fromStdString(name.string());
    }
    return names;
}

// `passes` runs of the command while the clip plays, each with a second after it, ending
// early rather than run into the clip's end at `clipEnds` (NowMs).
int RunAddFilesPasses(TPlayingWindow &window, const QStringList &names, int passes, double clipEnds)
{
    TMainForm &form = window.Form;
    const TClipList &files = window.Player.Show().FileList();
    TStats commands, stallsWorst, lateWorst, latenessWorst;
    for (int pass = 1; pass <= passes && NowMs() < clipEnds - 10000; ++pass) {
        RunFor(500);
        const int before = files.Count();
        const long long dropped = window.DroppedFrames();
        TBannerCount banners;
        // The rows come once every file is probed: one by one, or all at once in a reset.
        double firstRow = -1, lastRow = -1;
        const auto rowCame = [&] {
            lastRow = NowMs();
            if (firstRow < 0)
                firstRow = lastRow;
        };
        const QMetaObject::Connection inserted
                = QObject::connect(&form.FileModel(), &QAbstractItemModel::rowsInserted, rowCame);
        const QMetaObject::Connection reset
                = QObject::connect(&form.FileModel(), &QAbstractItemModel::modelReset, rowCame);
        TStallMeter stalls;
        stalls.Start();
        const double start = NowMs();
        form.Action(TMainForm::acAddN)->trigger();
        const double end = NowMs();
        QObject::disconnect(inserted);
        QObject::disconnect(reset);
        // The rows' repaint follows the command.
        RunFor(300);
        const double stall = stalls.Stop();
        RunFor(700);
        const TDrawnFrames frames(window.Drawn, start, end + 1000, TPlayingWindow::FrameInterval);
        const long long mpvDropped = window.DroppedFrames() - dropped;

        bool arrived = files.Count() == before + names.size();
        for (int i = 0; arrived && i < names.size(); ++i)
            arrived = files.At(before + i).FileName == names[i];
        if (!arrived) {
            std::fprintf(stderr,
                         "pass %d: %d rows added, not the %lld files in their order\n",
                         pass,
                         files.Count() - before,
                         names.size());
            return 1;
        }
        std::printf("  pass %d: command %.0f ms: the grid heard of the new rows from %.0f ms to "
                    "%.0f ms into it (one notice when they come at once); banner windows shown "
                    "%d\n    the longest stall began %.0f ms into the command\n",
                    pass,
                    end - start,
                    firstRow - start,
                    lastRow - start,
                    banners.Shown,
                    stalls.LongestBegan() - start);
        frames.Print("the command, and 1 s after it (the stall: until 0.3 s after it)",
                     stall,
                     mpvDropped);
        std::printf("    worst lateness of a frame %.1f ms\n", frames.WorstLateness);
        commands.Values.push_back(end - start);
        stallsWorst.Values.push_back(stall);
        lateWorst.Values.push_back(frames.Late);
        latenessWorst.Values.push_back(frames.WorstLateness);
    }
    if (commands.Values.empty())
        return 1;

    // The same files probed one by one on one thread, a plain loop, with the clip playing on.
    double loop = 0;
    int playable = 0;
    RunWhileEventsTurn([&] {
        const double start = NowMs();
        for (const QString &name : names)
            playable += FileCheckOf(MakeGuardedProbe()->Probe(name)).Verdict
                        == TFileVerdict::Playable;
        loop = NowMs() - start;
    });
    std::printf("  the %lld files probed one by one on one thread: %.0f ms, %d playable\n",
                names.size(),
                loop,
                playable);
    std::printf("  the command over %zu passes: median %.0f ms, worst %.0f ms (%.1f ms a file)\n",
                commands.Values.size(),
                commands.Median(),
                commands.Max(),
                commands.Max() / names.size());
    PrintFigure("longest stall of the GUI thread (worst pass)", stallsWorst.Max(), "ms", 50);
    PrintFigure(
            "frames drawn more than one interval late (worst pass)", lateWorst.Max(), "frames", 0);
    std::printf(
            "  %-52s %8.1f ms\n", "worst lateness of a frame (worst pass)", latenessWorst.Max());
    return 0;
}

QStringList Captions(const TClipList &files)
{
    QStringList captions;
    captions.reserve(files.Count());
    for (int row = 0; row < files.Count(); ++row)
        captions << files.At(row).Caption;
    return captions;
}

// Where a move through the grid leaves the rows: the moved ones together in their order,
// above the row they were dropped on, or under it when they all came from above it.
QStringList MovedOrder(const QStringList &rows, const std::vector<int> &moved, int target)
{
    std::vector<bool> isMoved(size_t(rows.size()), false);
    QStringList block, rest;
    for (const int row : moved) {
        isMoved[size_t(row)] = true;
        block << rows[row];
    }
    for (int row = 0; row < rows.size(); ++row) {
        if (!isMoved[size_t(row)])
            rest << rows[row];
    }
    qsizetype at = target - std::count_if(moved.begin(), moved.end(), [target](int row) {
                       return row < target;
                   });
    if (moved.back() < target)
        ++at;
    QStringList order = rest.mid(0, at);
    order << block << rest.mid(at);
    return order;
}

struct TMoveCase
{
    const char *Name;
    std::vector<int> Rows;
    std::vector<int> Targets; // rows dropped on, none of them moved
};

struct TMoveTimes
{
    double Hover = 0;   // ms, the drag entering and moving over the target row
    double Drop = 0;    // ms, until the drop returned
    double Painted = 0; // ms, from the drop to the end of the grid's repaint after it
};

// Selects the rows, scrolls the target into sight and drags them there as the window system
// would; false when the drop was refused, or the grid never repainted.
bool DropRows(TMainForm &form, const std::vector<int> &rows, int target, TMoveTimes &times)
{
    TDataGrid &grid = form.FileGrid();
    QItemSelection selection;
    for (const int row : rows) {
        const QModelIndex index = form.FileModel().index(row, 0);
        if (!selection.isEmpty() && selection.back().bottom() == row - 1)
            selection.back() = QItemSelectionRange(selection.back().topLeft(), index);
        else
            selection.select(index, index);
    }
    grid.selectionModel()->select(selection,
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QModelIndex at = form.FileModel().index(target, TFileListModel::Caption);
    grid.scrollTo(at, QAbstractItemView::PositionAtCenter);
    RunFor(100);

    QWidget *viewport = grid.viewport();
    const std::unique_ptr<QMimeData> data(grid.CreateRowDragData());
    const QPoint point = grid.visualRect(at).center();
    const double hover = NowMs();
    QDragEnterEvent enter(point, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    times.Hover = NowMs() - hover;
    // The line where the rows would land is painted while the mouse rests.
    RunFor(100);

    const double start = NowMs();
    QDropEvent drop(point, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    times.Drop = NowMs() - start;
    RunFor(5000, [&] { return App()->PaintedAfter(viewport, start) >= 0; });
    const double painted = App()->PaintedAfter(viewport, start);
    times.Painted = painted - start;
    return drop.isAccepted() && painted >= 0;
}

} // namespace

int RunAddFiles()
{
    constexpr int FileCount = 500;
    constexpr int ClipSeconds = 60;
    QTemporaryDir dir;
    const QStringList clips = MakeClips(dir, 25);
    const QStringList names = clips.isEmpty() ? QStringList() : LinkClips(dir, clips, FileCount);
    const QString playing = dir.filePath(QStringLiteral("playing.mp4"));
    const QString first = dir.filePath(QStringLiteral("first.apl"));
    if (names.size() != FileCount || !MakeClip(playing, QStringLiteral("640x360"), ClipSeconds)
        || !WritePlayList(first, 1, {playing})) {
        std::fprintf(stderr, "could not make the clips or the playlist\n");
        return 1;
    }
    TMainForm::TOptions options = FormOptions(dir);
    // The stand-ins go with this mode's files.
    const auto standIns = qScopeGuard([] {
        BenchOperator().OnChooseFiles = {};
        BenchOperator().OnAsk = {};
    });
    BenchOperator().OnChooseFiles = [&names](const TFileChoice &) {
        return names;
    };
    BenchOperator().OnAsk = [](const TMsgRequest &request) {
        return request.Text == QStringLiteral("Вставить в текущее место курсора?") ? int(mrNo) : 0;
    };
    TPlayingWindow window(dir, options);
    const double clipEnds = NowMs() + ClipSeconds * 1000;
    if (!window.Start(first)) {
        std::fprintf(stderr, "the clip did not start\n");
        return 1;
    }
    std::printf("\"Добавить несколько\" on %d files (25 clips of a second under distinct names) "
                "while a 25 fps clip plays in the video window\n",
                FileCount);

    // Two seconds of playing alone, for the jitter of this machine.
    TStallMeter stalls;
    const long long dropped = window.DroppedFrames();
    const double quietStart = NowMs();
    stalls.Start();
    RunFor(2000);
    const double quietStall = stalls.Stop();
    TDrawnFrames(window.Drawn, quietStart, NowMs(), TPlayingWindow::FrameInterval)
            .Print("2 s of playing alone", quietStall, window.DroppedFrames() - dropped);

    const int result = RunAddFilesPasses(window, names, 3, clipEnds);
    window.Player.Show().Stop();
    return result;
}

int RunMove()
{
    constexpr int RowCount = 10000;
    QTemporaryDir dir;
    TFakeShowWindow window(dir);
    TMainForm &form = window.Form;
    App()->Watched = {form.FileGrid().viewport()};
    if (!window.Start(RowCount))
        return 1;
    RunFor(300);

    std::vector<TMoveCase> cases = {
            {"every tenth row", {}, {5005, 2503, 7507, 9999, 1, 4321, 8888}},
            {"a block of rows 3001-4000", {}, {7005, 500, 9999, 0, 5000, 2999, 4000}},
    };
    for (int row = 0; row < RowCount; row += 10)
        cases[0].Rows.push_back(row);
    for (int row = 3000; row < 4000; ++row)
        cases[1].Rows.push_back(row);

    std::printf("1,000 of 10,000 rows dragged to another place in the playlist grid\n");
    TStats worst;
    for (const TMoveCase &c : cases) {
        TStats hover, drop, painted;
        for (const int target : c.Targets) {
            const QStringList expected
                    = MovedOrder(Captions(window.Show.FileList()), c.Rows, target);
            TMoveTimes times;
            if (!DropRows(form, c.Rows, target, times)) {
                std::fprintf(stderr,
                             "%s: the drop on row %d was refused, or never repainted\n",
                             c.Name,
                             target + 1);
                return 1;
            }
            if (Captions(window.Show.FileList()) != expected) {
                std::fprintf(stderr,
                             "%s: after the drop on row %d the rows are not in the order "
                             "expected\n",
                             c.Name,
                             target + 1);
                return 1;
            }
            hover.Values.push_back(times.Hover);
            drop.Values.push_back(times.Drop);
            painted.Values.push_back(times.Painted);
            worst.Values.push_back(times.Painted);
        }
        std::printf("  %s, %zu drops: hover (check only) median %.1f ms, max %.1f ms; drop "
                    "handled median %.1f ms, max %.1f ms\n    drop to the grid repainted: "
                    "median %.1f ms, max %.1f ms\n",
                    c.Name,
                    c.Targets.size(),
                    hover.Median(),
                    hover.Max(),
                    drop.Median(),
                    drop.Max(),
                    painted.Median(),
                    painted.Max());
    }
    PrintFigure("drop to the grid repainted (worst of all)", worst.Max(), "ms", 100);
    return 0;
}
