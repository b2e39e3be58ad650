#include "ui/grid/GridCursorLink.h"

#include "ui/grid/TableModels.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QTableView>

TGridCursorLink::TGridCursorLink(QTableView *view, TMemTableModel *model, QObject *parent)
    : QObject(parent)
    , FView(view)
    , FModel(model)
    , FTable(model->Table())
{
    Q_ASSERT(view->model() == model);
    FTable.AddListener(this);
    connect(view->selectionModel(),
            &QItemSelectionModel::currentRowChanged,
            this,
            &TGridCursorLink::ViewRowChanged);
    SyncView();
}

TGridCursorLink::~TGridCursorLink()
{
    FTable.RemoveListener(this);
}

void TGridCursorLink::SyncView()
{
    if (!FView || FSyncing || FModel->Restructuring())
        return;
    const QScopedValueRollback guard(FSyncing, true);
    QItemSelectionModel *selection = FView->selectionModel();
    const int row = FTable.RecNo() - 1;
    if (row < 0 || row >= FModel->rowCount()) {
        if (selection->currentIndex().isValid())
            selection->setCurrentIndex({}, QItemSelectionModel::Clear);
        return;
    }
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
    if (column < 0)
        return;
    const QModelIndex target = FModel->index(row, column);
    selection->setCurrentIndex(target,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (FView->isVisible())
        FView->scrollTo(target);
}

void TGridCursorLink::ViewRowChanged(const QModelIndex &current)
{
    // While the table removes or moves rows the view shifts its current index by itself;
    // the table puts its cursor where it belongs and the view follows afterwards.
    if (FSyncing || FModel->Restructuring() || !current.isValid())
        return;
    if (current.row() + 1 == FTable.RecNo())
        return;
    const QScopedValueRollback guard(FSyncing, true);
    FTable.SetRecNo(current.row() + 1);
}

void TGridCursorLink::DataChange(TMemTable &, int field)
{
    // A field being typed into leaves the cursor where it is.
    if (field < 0)
        SyncView();
}
