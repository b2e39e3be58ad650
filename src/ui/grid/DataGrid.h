#pragma once

#include <QHash>
#include <QString>
#include <QTableView>

#include <functional>
#include <set>
#include <vector>

class QAbstractButton;
class QMimeData;
class QPainter;
class TGridFindBar;
class TGridFooter;

// The grid of the main window, for the playlist and for the schedule: a row indicator that
// marks the current row, whole rows selected, one text line per row, columns the operator can
// resize and move, a vertical scroll bar always shown, titles that never sort, a footer line
// under the columns and a find bar (Ctrl+F).
//
// One row is selectable unless the caller switches the view to ExtendedSelection, where a click
// selects one row, Ctrl+click adds or removes one and Shift+click selects a range. Cells are
// never edited in place; check boxes are switched where the model allows it. Selected rows can be
// dragged by their indicator to another place, over the cells or the indicator, when the caller
// says how to move them. A selected row with a colour of its own (Qt::BackgroundRole) keeps it,
// framed in the selection colour.
class TDataGrid final : public QTableView
{
    Q_OBJECT

public:
    explicit TDataGrid(QWidget *parent = nullptr);

    // Takes the column widths the model gives under TGridModel::ColumnWidthRole, widened
    // where the title or the widest value (TGridModel::WidestTextRole) would be cut.
    void setModel(QAbstractItemModel *model) override;

    // Fits again, in the grid's present font and style, the columns nobody has resized since
    // the model was set: a width set by the operator (or by code) stays as set. Columns of free
    // text (TGridModel::FreeTextRole) narrow by what the others widen, down to their titles.
    void FitColumns();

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

    // Moves `rows` (the selected rows, in model order) so that they land at `target`, the row
    // they are dropped on; with checkOnly set it only tells whether they may land there. The
    // grid asks with checkOnly while a drag hovers and without it on the drop. Without a
    // function rows cannot be dragged.
    using TMoveRowsFunc
            = std::function<bool(const std::vector<int> &rows, int target, bool checkOnly)>;
    void SetMoveRows(TMoveRowsFunc moveRows);
    // What a drag of this grid's selected rows carries; a drop only takes this grid's own.
    QMimeData *CreateRowDragData() const;

protected:
    void updateGeometries() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class TGridFooter;

    struct TFooterCell
    {
        QString Text;
        bool RowCount = false;
    };

    void ApplyFont();
    void PaintSelectionFrames(QPainter &painter);
    int DesignedWidth(int column) const;
    int TitleWidth(int column) const;
    int FittedWidth(int column) const;
    void QueueFitColumns();
    void UpdateScrollBar(QScrollBar *bar, QHeaderView *header, int viewportLength, bool perItem);
    bool IsOwnRowDrag(const QMimeData *data) const;
    int DropTarget(const QPoint &viewportPos) const;
    // The drag's position is given in the viewport's coordinates wherever the drag is.
    void DragEnter(QDragEnterEvent *event, const QPoint &viewportPos);
    void DragMove(QDragMoveEvent *event, const QPoint &viewportPos);
    void Drop(QDropEvent *event, const QPoint &viewportPos);
    bool HoverDrop(QDropEvent *event, const QPoint &viewportPos);
    void EndDropHover();

    static constexpr int SelectionFrameWidth = 2;

    TGridFooter *FFooter = nullptr;
    TGridFindBar *FFindBar = nullptr;
    QAbstractButton *FCorner = nullptr;
    QHash<int, TFooterCell> FFooterCells;
    bool FLayingOut = false;
    bool FFitting = false;
    bool FFitQueued = false;
    std::set<int> FResizedColumns; // resized by someone other than FitColumns
    TMoveRowsFunc FMoveRows;
    int FPressedRow = -1; // a selected row pressed on its indicator: a click or a drag begins
    QPoint FPressPos;
    int FDropTarget = -1; // the row a hovering drag would land at
};
