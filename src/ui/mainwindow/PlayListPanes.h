#pragma once

#include "schedule/RowHighlight.h"

#include <QSplitter>

#include <functional>
#include <vector>

class QGroupBox;
class TDataGrid;
class TDigitalClock;
class TFileListModel;
class TGridCursorLink;
class TScheduleModel;
class TShow;
struct TSettings;

// The main window's client area: the playlist grid and the schedule grid side by side, the
// clock under the schedule, and the colours of the rows that play. A double click on a
// schedule row takes the file grid to its file.
class TPlayListPanes final : public QSplitter
{
    Q_OBJECT
public:
    static constexpr int DesignedWidth = 881;
    static constexpr int ScheduleWidth = 349;

    // `moveRows` makes (or, with checkOnly, judges) a move of the file grid's rows dragged to
    // `target`. The show and the settings must outlive the panes.
    TPlayListPanes(
            TShow &show,
            const TSettings &settings,
            std::function<bool(const std::vector<int> &rows, int target, bool checkOnly)> moveRows,
            QWidget *parent);

    TDataGrid &FileGrid() const { return *DBGrid; }
    TDataGrid &ScheduleGrid() const { return *DBGridSchedule; }
    TFileListModel &FileModel() const { return *FFileModel; }
    TScheduleModel &ScheduleModel() const { return *FScheduleModel; }
    TGridCursorLink &FileLink() const { return *FFileLink; }
    TDigitalClock &Clock() const { return *FClock; }

    // A bar shown above the file grid (a notice the operator answers there, without a box).
    void PutAboveFileGrid(QWidget *bar);
    // While the show plays or a load runs, the file rows are neither edited nor dragged.
    void SetReadOnly(bool readOnly);
    // The colours from the settings, every row repainted.
    void SetRowColors();
    // The playing colour moves: only the rows whose colour changes are repainted.
    void RepaintPlayingRows();

private:
    TPlaybackMark PlaybackMark() const;
    void DBGridScheduleDblClick(const QModelIndex &index);

    TShow &FShow;
    const TSettings &FSettings;
    // What the grids were last painted with.
    TPlaybackMark FPainted;
    QGroupBox *GroupBoxPlayList = nullptr;
    QGroupBox *GroupBoxSchedule = nullptr;
    TDataGrid *DBGrid = nullptr;
    TDataGrid *DBGridSchedule = nullptr;
    TFileListModel *FFileModel = nullptr;
    TScheduleModel *FScheduleModel = nullptr;
    TGridCursorLink *FFileLink = nullptr;
    TGridCursorLink *FScheduleLink = nullptr;
    TDigitalClock *FClock = nullptr;
};
