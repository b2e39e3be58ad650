/*
 * Reads and moves a view's current row through its selection model, and places the row again after
 * the grid's model is reset. The row number is saved when the reset is announced and used when it
 * ends, so the two handlers work as a pair. That path and a switched check box both end in
 * SetCurrentRow, the method that callers use too.
 */
#include "ui/grid/GridCursorLink.h"

#include "ui/grid/TableModels.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

TGridCursorLink::TGridCursorLink(QTableView *view,
                                 TGridModel *model,
                                 TAfterReset afterReset,
                                 QObject *parent)
    : QObject(parent)
    , FView(view)
    , FModel(model)
    , FAfterReset(afterReset)
{
    Q_ASSERT(view->model() == model);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        FRowBeforeReset = CurrentRow();
    });
    // Connected after the view's own handler, which has cleared the current index by then.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // With SameRow, a saved row 7 and 5 new rows give row 4. A saved -1 becomes row 0, and an
        // empty model gives -1, which SetCurrentRow takes as no current row.
        const int wanted = FAfterReset == TAfterReset::FirstRow ? 0 : std::max(FRowBeforeReset, 0);
        SetCurrentRow(std::min(wanted, FModel->rowCount() - 1));
    });
    connect(model, &TGridModel::RowChecked, this, &TGridCursorLink::SetCurrentRow);
}

int TGridCursorLink::CurrentRow() const
{
    if (!FView)
        return -1;
    const QModelIndex current = FView->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TGridCursorLink::SetCurrentRow(int row)
{
    if (!FView)
        return;
    QItemSelectionModel *selection = FView->selectionModel();
    if (row < 0 || row >= FModel->rowCount()) {
        if (selection->currentIndex().isValid())
            selection->setCurrentIndex({}, QItemSelectionModel::Clear);
        return;
    }
    // When the row is already current, the selection and the scroll position stay as they are.
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    int column = current.isValid() ? current.column() : -1;
    if (column < 0 || FView->isColumnHidden(column)) {
        // The leftmost column the operator sees, wherever it was dragged from.
        const QHeaderView *header = FView->horizontalHeader();
        for (int visual = 0; visual < header->count() && column < 0; ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                column = logical;
        }
    }
    // With all columns hidden there is no cell to make current.
    if (column < 0)
        return;
    const QModelIndex target = FModel->index(row, column);
    selection->setCurrentIndex(target,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (FView->isVisible())
        FView->scrollTo(target);
}
