#pragma once

#include <QHash>
#include <QString>
#include <QTableView>

#include <vector>

class QAbstractButton;
class TGridFindBar;
class TGridFooter;

// The grid of the main window, for the playlist and for the schedule: a row indicator that
// marks the current row, whole rows selected, one text line per row, columns the operator can
// resize and move, a vertical scroll bar always shown, titles that never sort, a footer line
// under the columns and a find bar (Ctrl+F).
//
// One row is selectable unless the caller switches the view to ExtendedSelection, where a click
// selects one row, Ctrl+click adds or removes one and Shift+click selects a range. Cells are
// never edited in place; check boxes are switched where the model allows it.
class TDataGrid final : public QTableView
{
    Q_OBJECT

public:
    explicit TDataGrid(QWidget *parent = nullptr);

    // Takes the column widths the model gives under TMemTableModel::ColumnWidthRole.
    void setModel(QAbstractItemModel *model) override;

    // Selected rows, in model order.
    std::vector<int> SelectedRows() const;

    // The footer shows a fixed text under a column, or the number of rows kept current as
    // rows come and go. Columns are the model's (logical) columns.
    void SetFooterText(int column, const QString &text);
    void SetFooterRowCount(int column);
    QString FooterText(int column) const;
    // Where a column's footer cell is, in the grid's coordinates; empty for a column scrolled
    // out of sight or hidden.
    QRect FooterCellRect(int column) const;
    QWidget *Footer() const;

    TGridFindBar *FindBar() const { return FFindBar; }
    void ShowFindBar();
    void HideFindBar();

protected:
    void updateGeometries() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class TGridFooter;

    struct TFooterCell
    {
        QString Text;
        bool RowCount = false;
    };

    void ApplyFont();
    void UpdateScrollBar(QScrollBar *bar, QHeaderView *header, int viewportLength, bool perItem);

    TGridFooter *FFooter = nullptr;
    TGridFindBar *FFindBar = nullptr;
    QAbstractButton *FCorner = nullptr;
    QHash<int, TFooterCell> FFooterCells;
    bool FLayingOut = false;
};
