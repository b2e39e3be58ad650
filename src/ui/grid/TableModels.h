#pragma once

#include "playlist/MemTable.h"
#include "playlist/PlayListTables.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// How a grid column shows its field.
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
    int Field = 0; // field index in the table
    QString Title;
    int Width = 0; // pixels
    TColumnKind Kind = TColumnKind::Text;
};

// A Qt model over one in-memory table. It keeps no copy of the rows: every cell is read from
// the table when asked, and the table's notifications become the model's signals, row by row.
// The table must outlive the model.
class TMemTableModel : public QAbstractTableModel, private TMemTableListener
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

    TMemTableModel(TMemTable &table, std::vector<TGridColumn> columns, QObject *parent = nullptr);
    ~TMemTableModel() override;

    TMemTable &Table() const { return FTable; }
    const TGridColumn &Column(int column) const { return FColumns[size_t(column)]; }
    int ColumnOfField(int field) const; // -1 when no column shows it

    // While read-only the check boxes cannot be switched.
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return FReadOnly; }

    void SetRowColor(TRowColorFunc rowColor);
    // Asks the view to paint again only these rows (rows out of range are skipped), for when
    // their colour changed and their data did not.
    void RepaintRows(const std::vector<int> &rows);

    // True while the table is between announcing a change of its rows and finishing it. A view
    // moves its current index on its own then; that move is no one's choice.
    bool Restructuring() const { return FRestructuring > 0; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section,
                        Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    bool IsCell(const QModelIndex &index) const;
    QString DisplayText(int row, const TGridColumn &column) const;
    void EmitRowsChanged(int first, int last, const QList<int> &roles = {});

    void AfterPost(TMemTable &) override;
    void AfterCancel(TMemTable &) override;
    void DataChange(TMemTable &, int field) override;
    void BeginInsertRow(TMemTable &, int row) override;
    void EndInsertRow(TMemTable &) override;
    void BeginRemoveRow(TMemTable &, int row) override;
    void EndRemoveRow(TMemTable &) override;
    void BeginLayoutChange(TMemTable &) override;
    void EndLayoutChange(TMemTable &) override;
    void BeginReset(TMemTable &) override;
    void EndReset(TMemTable &) override;
    void RowChanged(TMemTable &, int row) override;

    TMemTable &FTable;
    std::vector<TGridColumn> FColumns;
    TRowColorFunc FRowColor;
    // The row count the views were last told of. While the table's display is disabled it
    // changes rows without a word, and a model must not change its count unannounced.
    int FRowCount = 0;
    int FRestructuring = 0;
    // The views' remembered places (the selection, the current cell) while the rows change
    // their order, and the row each stood on.
    QModelIndexList FLayoutIndexes;
    std::vector<TBookmark> FLayoutBookmarks;
    bool FReadOnly = false;
    // Rows were written while the display was disabled; the table then reports no row, so
    // the whole grid is repainted when the display comes back.
    bool FChangedWhileDisabled = false;
};

// The playlist grid's model over mtFileList.
class TFileListModel final : public TMemTableModel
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

    explicit TFileListModel(TFileListTable &table, QObject *parent = nullptr);
};

// The schedule grid's model over mtSchedule; never editable.
class TScheduleModel final : public TMemTableModel
{
    Q_OBJECT

public:
    enum Column : int { Caption, FromTime, Duration, ColumnCount };

    explicit TScheduleModel(TScheduleTable &table, QObject *parent = nullptr);
};
