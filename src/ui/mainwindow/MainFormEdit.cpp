#include "schedule/Show.h"
#include "ui/grid/DataGrid.h"
#include "ui/grid/GridCursorLink.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/PlayListPanes.h"

#include <QAction>
#include <QKeyEvent>
#include <QScopedValueRollback>

// The main window's list commands: each runs the list editor and refreshes.

void TMainForm::RunEdit(const std::function<std::optional<int>()> &edit)
{
    const QScopedValueRollback loading(FLoading, true);
    if (const std::optional<int> row = edit())
        FPanes->FileLink().SetCurrentRow(*row);
}

void TMainForm::acAddNExecute()
{
    {
        const QScopedValueRollback loading(FLoading, true);
        const TListEditor::TAdded added
                = FEditor->AddFiles(Operator(), FPanes->FileLink().CurrentRow());
        if (added.CurrentRow)
            FPanes->FileLink().SetCurrentRow(*added.CurrentRow);
        FEditor->TellProblems(Operator(), added.Problems);
    }
    RebuildSchedule();
    UpdateStatus();
    UpdateActions();
}

void TMainForm::acAddFileExecute()
{
    RunEdit([this] { return FEditor->AddClip(Operator()); });
    ListChanged();
}

void TMainForm::acDeleteFileExecute()
{
    RunEdit([this] { return FEditor->DeleteRows(FPanes->FileGrid().SelectedRows()); });
    FPanes->FileGrid().clearSelection();
    ListChanged();
}

void TMainForm::acEditFileExecute()
{
    RunEdit([this] { return FEditor->EditRow(Operator(), FPanes->FileLink().CurrentRow()); });
    ListChanged();
}

void TMainForm::acSelectAllExecute()
{
    // The current row stays where it was.
    FPanes->FileGrid().selectAll();
}

bool TMainForm::MoveRecords(const std::vector<int> &rows, int target, bool checkOnly)
{
    const bool moved = FEditor->MoveRows(rows, target, checkOnly);
    // Hovering asks on every move of the mouse: nothing to refresh for it.
    if (!checkOnly) {
        UpdateStatus();
        UpdateActions();
    }
    return moved;
}

void TMainForm::RebuildSchedule()
{
    FShow.RebuildSchedule();
}

void TMainForm::ListChanged()
{
    RebuildSchedule();
    UpdateActions();
    UpdateStatus();
}

void TMainForm::FileListChanged()
{
    // A load or a command fills the rows itself and rebuilds once at its end; what is left is
    // the operator ticking a check box in the grid, which takes effect at once.
    if (FLoading || (FDocument && FDocument->Loading()))
        return;
    ListChanged();
}

void TMainForm::DBGridKeyDown(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Insert:
        if (Action(acAddFile)->isEnabled())
            Action(acAddFile)->trigger();
        break;
    case Qt::Key_Delete:
        if (Action(acDeleteFile)->isEnabled())
            Action(acDeleteFile)->trigger();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (Action(acEditFile)->isEnabled())
            Action(acEditFile)->trigger();
        break;
    default:
        break;
    }
}

void TMainForm::DBGridDblClick(const QModelIndex &index)
{
    if (index.isValid() && Action(acEditFile)->isEnabled())
        Action(acEditFile)->trigger();
}
