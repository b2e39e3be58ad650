#pragma once

#include "playlist/ClipList.h"
#include "playlist/Operator.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class IMediaProbe;
class TPlayListDocument;

// The operator's commands on the file rows: add one clip through the clip dialog, add several
// files, change a row, delete rows and move them. Each asks the operator it is handed, checks
// files with the probe, and marks the document modified; each returns the row the window
// makes current (none: the current row stays). The schedule is the caller's to rebuild.
class TListEditor final
{
public:
    // What adding several files did: the row to make current, and the messages for the files
    // left out, to be told (TellProblems) once the window shows the new rows.
    struct TAdded
    {
        std::optional<int> CurrentRow;
        QStringList Problems;
    };

    // `probe` checks the files added (null: every regular file plays and measures 0); the
    // files, the document and the probe must outlive the editor. `homeDir` is where the file
    // dialogs start when nothing better is known.
    TListEditor(TClipList &files,
                TPlayListDocument &document,
                IMediaProbe *probe,
                const QString &homeDir);

    // A clip made in the clip dialog, appended; it becomes current.
    std::optional<int> AddClip(IOperator &op);
    // The files chosen, checked on workers under the "Добавление файлов..." banner, and those
    // that play put in as one block: appended, or inserted before `currentRow` when the
    // operator says so.
    TAdded AddFiles(IOperator &op, int currentRow);
    void TellProblems(IOperator &op, const QStringList &problems);
    // The row changed in the clip dialog, found again by its id afterwards (the show runs on
    // while the dialog is open).
    std::optional<int> EditRow(IOperator &op, int row);
    // The rows given (out-of-range ones ignored) deleted; the row below the first one deleted
    // becomes current, or the last row.
    std::optional<int> DeleteRows(const std::vector<int> &rows);
    // See TClipList::MoveRows; a move made marks the document modified.
    bool MoveRows(const std::vector<int> &rows, int target, bool checkOnly);

    // Where the file dialogs for clips start: where the operator last took one, else where the
    // current row's file lies, else the home folder.
    QString ClipFolder(int currentRow) const;

private:
    bool RunClipDialog(IOperator &op, TClip &clip, TFileCheck *checked);
    // The ids of the rows given; rows out of range are left out.
    std::vector<qint32> IdsOfRows(const std::vector<int> &rows) const;

    TClipList &FFiles;
    TPlayListDocument &FDocument;
    IMediaProbe *FProbe;
    QString FHomeDir;
    QString FClipFolder;
};
