#pragma once

#include "playlist/ClipList.h"
#include "schedule/DaySchedule.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// How a grid column shows its value.
enum class TColumnKind {
    Text,          // the text as stored
    Number,        // an integer, right-aligned
    Check,         // a check box, no text
    TimeOfDay,     // "HH:MM:SS" of the time of day
    TimeOfDayMSec, // "HH:MM:SS.zzz" of the time of day
    Length,        // "HH:MM:SS.zzz", with whole days in front when there are any
};

struct TGridColumn
{
    QString Title;
    int Width = 0; // pixels
    TColumnKind Kind = TColumnKind::Text;
};

// What the two grids' models share: the columns and how each kind of column shows its value,
// the check boxes, the read-only switch and the row colours. A model keeps no copy of the rows:
// every cell is read from its list when asked, and the list's signals become the model's.
class TGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // A colour for a row's background, or none for the grid's own.
    using TRowColorFunc = std::function<std::optional<QColor>(int row)>;

    // Column widths in pixels are given in the horizontal header data under this role.
    static constexpr int ColumnWidthRole = Qt::UserRole + 1;
    // The widest text a column of fixed format shows, for a view to fit the column to; none
    // for columns of free text, which are cut where they are too long.
    static constexpr int WidestTextRole = Qt::UserRole + 2;
    // True for a column of free text (a caption, a file name), which may be cut where it is long.
    static constexpr int FreeTextRole = Qt::UserRole + 3;

    const TGridColumn &Column(int column) const { return FColumns[size_t(column)]; }

    // While read-only the check boxes cannot be switched.
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return FReadOnly; }

    void SetRowColor(TRowColorFunc rowColor);
    // Asks the view to paint again only these rows (rows out of range are skipped), for when
    // their colour changed and their data did not.
    void RepaintRows(const std::vector<int> &rows);

    // True while the list is between announcing a change of its rows and finishing it. A view
    // moves its current index on its own then; that move is no one's choice.
    bool Restructuring() const { return FRestructuring > 0; }

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section,
                        Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // The operator switched a check box of this row: the row the commands act on next.
    void RowChecked(int row);

protected:
    TGridModel(std::vector<TGridColumn> columns, QObject *parent);

    // A cell's value: a bool, an integer, a fraction of a day or a text as the column's kind
    // asks; none for an empty cell.
    virtual QVariant Cell(int row, int column) const = 0;
    // Switches a check box column of a row; false when it cannot.
    virtual bool WriteCheck(int /*row*/, int /*column*/, bool /*checked*/) { return false; }

    void EmitRowsChanged(int first, int last, const QList<int> &roles = {});
    // The list's announcements around a change of its rows.
    void BeginRestructure() { ++FRestructuring; }
    void EndRestructure() { --FRestructuring; }

private:
    bool IsCell(const QModelIndex &index) const;
    QString DisplayText(int row, int column) const;

    std::vector<TGridColumn> FColumns;
    TRowColorFunc FRowColor;
    int FRestructuring = 0;
    bool FReadOnly = false;
};

// The playlist grid's model over the clip list.
class TFileListModel final : public TGridModel
{
    Q_OBJECT

public:
    enum Column : int {
        Active,
        Caption,
        FileName,
        Schedule,
        FirstRun,
        RepCount,
        Interval,
        Duration,
        ColumnCount
    };

    // The list must outlive the model.
    explicit TFileListModel(TClipList &clips, QObject *parent = nullptr);

    TClipList &Clips() const { return FClips; }
    int rowCount(const QModelIndex &parent = {}) const override;

protected:
    QVariant Cell(int row, int column) const override;
    bool WriteCheck(int row, int column, bool checked) override;

private:
    void RowsAboutToBeMoved();
    void RowsMoved();

    TClipList &FClips;
    // The views' remembered places (the selection, the current cell) while the rows change
    // their order, and the id of the row each stood on.
    QModelIndexList FLayoutIndexes;
    std::vector<qint32> FLayoutIds;
};

// The schedule grid's model over the day's schedule; never editable.
class TScheduleModel final : public TGridModel
{
    Q_OBJECT

public:
    enum Column : int { Caption, FromTime, Duration, ColumnCount };

    // The schedule must outlive the model.
    explicit TScheduleModel(TDaySchedule &schedule, QObject *parent = nullptr);

    TDaySchedule &Schedule() const { return FSchedule; }
    int rowCount(const QModelIndex &parent = {}) const override;

protected:
    QVariant Cell(int row, int column) const override;

private:
    TDaySchedule &FSchedule;
};
