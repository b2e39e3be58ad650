#pragma once

#include "playlist/MemTable.h"

#include <QObject>
#include <QPointer>

class QModelIndex;
class QTableView;
class TMemTableModel;

// Keeps a grid's current row and its table's cursor on the same row. The table's cursor is
// the one truth: the editing commands insert before it, edit it and delete it, and other
// windows move it. The view follows every move of the cursor, and the operator's clicks and
// keys in the view move the cursor; each side's echo of the other is ignored. The table reports
// the cursor after every change of its rows, a reset included, so the view lands on the
// cursor's row after those too.
//
// Create it after the model has been set on the view (the link listens to the view's
// selection model of that moment). The table and the model must outlive it.
class TGridCursorLink final : public QObject, private TMemTableListener
{
    Q_OBJECT

public:
    TGridCursorLink(QTableView *view, TMemTableModel *model, QObject *parent = nullptr);
    ~TGridCursorLink() override;

    // Puts the view's current index on the cursor's row, keeping its column.
    void SyncView();

private:
    void ViewRowChanged(const QModelIndex &current);
    void DataChange(TMemTable &, int field) override;

    QPointer<QTableView> FView;
    TMemTableModel *FModel;
    TMemTable &FTable;
    bool FSyncing = false;
};
