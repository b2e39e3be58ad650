/*
 * Builds the playlist and the schedule side by side over the show's own lists, and keeps the
 * colours of the playing rows current. FPainted holds the playback state last painted: the models'
 * colour callbacks read it, and RepaintPlayingRows compares it with the sequencer at each state
 * change to find the rows to repaint. A double click in the schedule leads back to the playlist
 * through the row's file id.
 */
#include "ui/mainwindow/PlayListPanes.h"

#include "playlist/Settings.h"
#include "schedule/Show.h"
#include "ui/dialogs/OptionsDialog.h"
#include "ui/grid/DataGrid.h"
#include "ui/grid/GridCursorLink.h"
#include "ui/grid/TableModels.h"
#include "ui/mainwindow/DigitalClock.h"

#include <QGroupBox>
#include <QVBoxLayout>

TPlayListPanes::TPlayListPanes(
        TShow &show,
        const TSettings &settings,
        std::function<bool(const std::vector<int> &rows, int target, bool checkOnly)> moveRows,
        QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
    , FShow(show)
    , FSettings(settings)
{
    setObjectName(QStringLiteral("Splitter"));
    setOpaqueResize(true);
    setChildrenCollapsible(false);
    setHandleWidth(3);
    setStyleSheet(QStringLiteral("QSplitter::handle { background-color: palette(highlight); }"));

    GroupBoxPlayList = new QGroupBox(QStringLiteral("Список проигрывания:"), this);
    GroupBoxPlayList->setObjectName(QStringLiteral("GroupBoxPlayList"));
    auto *playListLayout = new QVBoxLayout(GroupBoxPlayList);
    playListLayout->setContentsMargins(2, 2, 2, 2);
    DBGrid = new TDataGrid(GroupBoxPlayList);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FFileModel = new TFileListModel(FShow.FileList(), this);
    DBGrid->setModel(FFileModel);
    DBGrid->SetFooterText(TFileListModel::Active, QStringLiteral("Всего:"));
    DBGrid->SetFooterRowCount(TFileListModel::Caption);
    // Unlike the schedule's link below, a reset of this model puts the cursor on the first row.
    FFileLink
            = new TGridCursorLink(DBGrid, FFileModel, TGridCursorLink::TAfterReset::FirstRow, this);
    // The main window's callback goes through an object it creates after these panes, so it must
    // not be called during construction.
    DBGrid->SetMoveRows(std::move(moveRows));
    playListLayout->addWidget(DBGrid);

    GroupBoxSchedule = new QGroupBox(QStringLiteral("Расписание:"), this);
    GroupBoxSchedule->setObjectName(QStringLiteral("GroupBoxSchedule"));
    // An explicit minimum overrides the one the contents ask for, so the handle can squeeze this
    // pane almost shut although collapsing is off.
    GroupBoxSchedule->setMinimumWidth(1);
    auto *scheduleLayout = new QVBoxLayout(GroupBoxSchedule);
    scheduleLayout->setContentsMargins(2, 2, 2, 2);
    scheduleLayout->setSpacing(0);
    DBGridSchedule = new TDataGrid(GroupBoxSchedule);
    DBGridSchedule->setObjectName(QStringLiteral("DBGridSchedule"));
    DBGridSchedule->setSelectionMode(QAbstractItemView::SingleSelection);
    FScheduleModel = new TScheduleModel(FShow.Schedule(), this);
    DBGridSchedule->setModel(FScheduleModel);
    // A schedule built anew keeps the row the operator was looking at, by its number; one seen
    // for the first time is shown from its start.
    FScheduleLink = new TGridCursorLink(
            DBGridSchedule, FScheduleModel, TGridCursorLink::TAfterReset::SameRow, this);
    connect(DBGridSchedule,
            &QAbstractItemView::doubleClicked,
            this,
            &TPlayListPanes::DBGridScheduleDblClick);
    scheduleLayout->addWidget(DBGridSchedule);
    FClock = new TDigitalClock(FShow.Clock().TimeSource(), GroupBoxSchedule);
    FClock->setObjectName(QStringLiteral("Clock"));
    scheduleLayout->addWidget(FClock);

    addWidget(GroupBoxPlayList);
    addWidget(GroupBoxSchedule);
    // The playlist takes what the window gains; the schedule keeps its width.
    setStretchFactor(0, 1);
    setStretchFactor(1, 0);
    // Qt shares out the splitter's real width in proportion to these two numbers, so they need not
    // add up to it.
    setSizes({DesignedWidth - ScheduleWidth, ScheduleWidth});
    // Needs both models, so it comes after they are made; it also gives FPainted its first value.
    SetRowColors();
    // The playing rows' colours and the clock follow the show.
    connect(&FShow.Sequencer(),
            &TSequencer::StateChanged,
            this,
            &TPlayListPanes::RepaintPlayingRows);
    connect(&FShow.Ticker(), &TClockTicker::Tick, FClock, &TDigitalClock::Refresh);
}

TPlaybackMark TPlayListPanes::PlaybackMark() const
{
    const TSequencer &sequencer = FShow.Sequencer();
    return {sequencer.Playing(), sequencer.CurFileID(), sequencer.CurScheduleID()};
}

void TPlayListPanes::SetRowColors()
{
    // Taken first, so that the callbacks and the next comparison in RepaintPlayingRows start from
    // the present state.
    FPainted = PlaybackMark();
    const TClipList &files = FShow.FileList();
    // The callbacks read FPainted and the settings at each call, so a new playback state needs
    // only a repaint, not new callbacks. Capturing `files` by reference binds to the show's list
    // itself, not to this local name, and stays valid after the return.
    FFileModel->SetRowColor([this, &files](int row) -> std::optional<QColor> {
        const auto color
                = FileRowColor(files.IdAt(row), files.At(row).Schedule, FPainted, FSettings);
        return color ? std::optional<QColor>(ColorFromTColor(*color)) : std::nullopt;
    });
    const TDaySchedule &schedule = FShow.Schedule();
    FScheduleModel->SetRowColor([this, &schedule](int row) -> std::optional<QColor> {
        const TScheduleRow &r = schedule.At(row);
        const auto color = ScheduleRowColor(r.ScheduleID, r.FileID, FPainted, FSettings);
        return color ? std::optional<QColor>(ColorFromTColor(*color)) : std::nullopt;
    });
}

void TPlayListPanes::PutAboveFileGrid(QWidget *bar)
{
    // The cast relies on the constructor having given this box a QVBoxLayout. Index 0 puts a later
    // bar above an earlier one.
    static_cast<QVBoxLayout *>(GroupBoxPlayList->layout())->insertWidget(0, bar);
}

void TPlayListPanes::SetReadOnly(bool readOnly)
{
    FFileModel->SetReadOnly(readOnly);
    // Dragging is switched together with the model, so that rows cannot be reordered while the
    // list is read-only; the main window asks for that during playback and loading.
    DBGrid->setDragEnabled(!readOnly);
    DBGrid->setAcceptDrops(!readOnly);
}

void TPlayListPanes::RepaintPlayingRows()
{
    const TPlaybackMark before = FPainted;
    const TPlaybackMark now = PlaybackMark();
    // A state change that touches none of the three values would repaint the same colours.
    if (before.Playing == now.Playing && before.CurFileID == now.CurFileID
        && before.CurScheduleID == now.CurScheduleID)
        return;
    // Stored before the repaint, since the colour callbacks read it; otherwise the rows would be
    // drawn in their old colours.
    FPainted = now;
    // The rows that had the playing colour and those that get it: no other row changes.
    std::vector<int> fileRows;
    for (const int id : {before.CurFileID, now.CurFileID}) {
        // An id that is not in the list gives a negative row and is skipped. Going from file 3 to
        // file 5 collects both their rows; if only the schedule id changed, the same file row is
        // collected twice.
        if (const int row = FShow.FileList().RowOfId(id); row >= 0)
            fileRows.push_back(row);
    }
    std::vector<int> scheduleRows;
    for (const int id : {before.CurScheduleID, now.CurScheduleID}) {
        if (const int row = FShow.Schedule().RowOfScheduleID(id); row >= 0)
            scheduleRows.push_back(row);
    }
    FFileModel->RepaintRows(fileRows);
    FScheduleModel->RepaintRows(scheduleRows);
}

void TPlayListPanes::DBGridScheduleDblClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // Row numbers differ between the two grids, so the way from one to the other is the file's id;
    // 0 is taken as no file.
    const int fileID = FShow.Schedule().At(index.row()).FileID;
    if (fileID == 0)
        return;
    // A file that is not in the playlist leaves the cursor where it is.
    if (const int row = FShow.FileList().RowOfId(fileID); row >= 0)
        FFileLink->SetCurrentRow(row);
}
