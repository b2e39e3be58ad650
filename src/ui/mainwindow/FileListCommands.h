#pragma once

#include "playlist/ListEditor.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class TCommandBar;
class TPlayListPanes;
class TShow;

// The file grid's commands: rows added, changed, deleted and moved through the list editor,
// the grid's current row following each, and the grid's own keys (Insert, Delete, Enter and a
// double click) running them. A command rebuilds the day's schedule once at its end; a change
// of the rows by other hands (the operator ticking a check box in the grid, a list replaced
// without the document) rebuilds it at once; the rows a command or a load writes one by one
// rebuild nothing.
class TFileListCommands final : public QObject
{
    Q_OBJECT
public:
    // Everything handed in must outlive the commands; `op` is asked the questions and shows the
    // dialogs, `probe` checks the files added (see TListEditor).
    TFileListCommands(TShow &show,
                      TPlayListDocument &document,
                      TPlayListPanes &panes,
                      TCommandBar &commands,
                      IOperator &op,
                      IMediaProbe *probe,
                      const QString &homeDir,
                      QObject *parent);

    void AddFiles();
    void AddClip();
    void DeleteRows();
    void EditRow();
    // Every row selected; the current row stays where it was.
    void SelectAll();
    // A move of the rows dragged to `target`, made or (checkOnly) judged: see TListEditor.
    bool MoveRows(const std::vector<int> &rows, int target, bool checkOnly);

signals:
    // The rows or the document changed: the window refreshes its commands and status bar.
    void Changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Runs a command with the rows' changes held back and makes the row it names current.
    void Run(const std::function<std::optional<int>()> &edit);
    void RowsChanged();
    void Rebuild();

    TShow &FShow;
    TPlayListDocument &FDocument;
    TPlayListPanes &FPanes;
    TCommandBar &FCommands;
    IOperator &FOperator;
    TListEditor FEditor;
    // A command writes rows itself: the rows it changes rebuild nothing until it is done.
    bool FEditing = false;
};
