/*
 * Carries out the commands on the playlist's rows and keeps the day's schedule in step with them.
 * A command that adds, deletes or edits sets FEditing while the list editor works, so the row
 * signals it causes stop in RowsChanged; then the flag is cleared and Rebuild runs once. Row
 * signals from elsewhere go through RowsChanged to Rebuild unless a document load is under way.
 * Rebuild ends in Changed, by which the main window refreshes.
 */
#include "ui/mainwindow/FileListCommands.h"

#include "playlist/PlayListDocument.h"
#include "schedule/Show.h"
#include "ui/grid/DataGrid.h"
#include "ui/grid/GridCursorLink.h"
#include "ui/mainwindow/CommandBar.h"
#include "ui/mainwindow/PlayListPanes.h"

#include <QKeyEvent>
#include <QScopedValueRollback>

TFileListCommands::TFileListCommands(TShow &show,
                                     TPlayListDocument &document,
                                     TPlayListPanes &panes,
                                     TCommandBar &commands,
                                     IOperator &op,
                                     IMediaProbe *probe,
                                     const QString &homeDir,
                                     QObject *parent)
    : QObject(parent)
    , FShow(show)
    , FDocument(document)
    , FPanes(panes)
    , FCommands(commands)
    , FOperator(op)
    , FEditor(show.FileList(), document, probe, homeDir)
{
    const TClipList &files = FShow.FileList();
    connect(&files, &TClipList::RowsInserted, this, &TFileListCommands::RowsChanged);
    connect(&files, &TClipList::RowsRemoved, this, &TFileListCommands::RowsChanged);
    connect(&files, &TClipList::RowChanged, this, &TFileListCommands::RowsChanged);
    connect(&files, &TClipList::Replaced, this, [this] {
        // An emptied list has no schedule to rebuild; the commands follow its emptiness.
        if (FShow.FileList().IsEmpty())
            emit Changed();
        else
            RowsChanged();
    });
    // Qt drops the filter and the connections when either side is destroyed, which matters because
    // the main window deletes the panes before this object.
    FPanes.FileGrid().installEventFilter(this);
    connect(&FPanes.FileGrid(),
            &QAbstractItemView::doubleClicked,
            this,
            [this](const QModelIndex &index) {
                if (index.isValid())
                    FCommands.TriggerIfEnabled(TCommandBar::acEditFile);
            });
}

void TFileListCommands::Run(const std::function<std::optional<int>()> &edit)
{
    {
        // The inner block ends before Rebuild, so the flag is back to its old value, even after an
        // exception, by the time Changed is emitted.
        const QScopedValueRollback editing(FEditing, true);
        // No row returned leaves the current row alone, but the schedule is still rebuilt below.
        if (const std::optional<int> row = edit())
            FPanes.FileLink().SetCurrentRow(*row);
    }
    Rebuild();
}

void TFileListCommands::AddFiles()
{
    {
        const QScopedValueRollback editing(FEditing, true);
        const TListEditor::TAdded added
                = FEditor.AddFiles(FOperator, FPanes.FileLink().CurrentRow());
        if (added.CurrentRow)
            FPanes.FileLink().SetCurrentRow(*added.CurrentRow);
        // Told with the flag still set: row signals that arrive before this returns rebuild
        // nothing, and the one rebuild follows.
        FEditor.TellProblems(FOperator, added.Problems);
    }
    Rebuild();
}

void TFileListCommands::AddClip()
{
    Run([this] { return FEditor.AddClip(FOperator); });
}

void TFileListCommands::DeleteRows()
{
    Run([this] { return FEditor.DeleteRows(FPanes.FileGrid().SelectedRows()); });
    // Comes after Run because the edit reads the selected rows; clearing the selection does not
    // change the current row.
    FPanes.FileGrid().clearSelection();
}

void TFileListCommands::EditRow()
{
    Run([this] { return FEditor.EditRow(FOperator, FPanes.FileLink().CurrentRow()); });
}

void TFileListCommands::SelectAll()
{
    FPanes.FileGrid().selectAll();
}

bool TFileListCommands::MoveRows(const std::vector<int> &rows, int target, bool checkOnly)
{
    // FEditing is not set here, so row signals sent during a move reach RowsChanged and rebuild
    // from there.
    const bool moved = FEditor.MoveRows(rows, target, checkOnly);
    // Hovering asks on every move of the mouse: nothing to refresh for it.
    if (!checkOnly)
        emit Changed();
    return moved;
}

void TFileListCommands::RowsChanged()
{
    // A load or a command fills the rows itself and rebuilds once at its end.
    if (FEditing || FDocument.Loading())
        return;
    Rebuild();
}

void TFileListCommands::Rebuild()
{
    FShow.RebuildSchedule();
    emit Changed();
}

bool TFileListCommands::eventFilter(QObject *watched, QEvent *event)
{
    // The grid gets the key as well.
    if (watched == &FPanes.FileGrid() && event->type() == QEvent::KeyPress) {
        if (const auto command
            = TCommandBar::GridKeyCommand(static_cast<QKeyEvent *>(event)->key()))
            FCommands.TriggerIfEnabled(*command);
    }
    return QObject::eventFilter(watched, event);
}
