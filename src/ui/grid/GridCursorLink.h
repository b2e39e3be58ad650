#pragma once

#include <QObject>
#include <QPointer>

class QTableView;
class TGridModel;

// The one place a grid's current row is set. The view's current index is the list's current
// row: the editing commands read it and pass rows to the list, which keeps no cursor of its
// own. After a command the window puts the current row where the command leaves it
// (SetCurrentRow); what no command places is placed here: a row whose check box the operator
// switched becomes current, and after the rows are replaced whole the current row is the first
// row (FirstRow) or keeps its number as far as the new rows reach (SameRow).
//
// Create it after the model has been set on the view. The view and the model must outlive it.
class TGridCursorLink final : public QObject
{
    Q_OBJECT

public:
    enum class TAfterReset { FirstRow, SameRow };

    TGridCursorLink(QTableView *view,
                    TGridModel *model,
                    TAfterReset afterReset,
                    QObject *parent = nullptr);

    // 0-based; -1 when there is none.
    int CurrentRow() const;
    // Puts the view's current index on the row, keeping its column, and selects the row alone;
    // a row out of range leaves no current row.
    void SetCurrentRow(int row);

private:
    QPointer<QTableView> FView;
    TGridModel *FModel;
    TAfterReset FAfterReset;
    int FRowBeforeReset = -1;
};
