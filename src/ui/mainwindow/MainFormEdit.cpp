#include "schedule/Show.h"
#include "ui/grid/DataGrid.h"
#include "ui/grid/GridCursorLink.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <algorithm>

// The main window's list editing: the operator's commands that add, change, delete and move
// the rows of the playlist.

namespace {

const char *const AddingText = "Добавление файлов...";

} // namespace

void TMainForm::acAddNExecute()
{
    AddFiles();
    UpdateStatus();
    UpdateActions();
}

void TMainForm::acAddFileExecute()
{
    AddFile();
    UpdateStatus();
    UpdateActions();
}

void TMainForm::acDeleteFileExecute()
{
    DeleteFiles();
    UpdateStatus();
    UpdateActions();
}

void TMainForm::acEditFileExecute()
{
    EditFile();
    UpdateStatus();
    UpdateActions();
}

void TMainForm::acSelectAllExecute()
{
    // The current row stays where it was.
    DBGrid->selectAll();
}

void TMainForm::AddFile()
{
    TClip clip = NewClip();
    TFileCheck checked;
    if (RunClipDialog(clip, &checked)) {
        clip.Duration = checked.Duration;
        TClipList &files = FShow.FileList();
        const QScopedValueRollback loading(FLoading, true);
        files.Append(clip);
        FFileLink->SetCurrentRow(files.Count() - 1);
    }
    ListChanged();
}

void TMainForm::AddFiles()
{
    FLoading = true;
    TFileChoice choice;
    choice.Title = QStringLiteral("Добавление файлов");
    choice.Filter = QStringLiteral("Все файлы (*)");
    choice.DefaultSuffix = QStringLiteral("avi");
    choice.MustExist = true;
    choice.StartPath = ClipFolder();
    const QStringList names = Operator().ChooseMediaFiles(choice);
    int answer = mrCancel;
    if (!names.isEmpty()) {
        answer = Operator().Ask({QStringLiteral("Вставить в текущее место курсора?"),
                                 mkConfirmation,
                                 {mbYes, mbNo, mbCancel},
                                 mbYes,
                                 mbCancel,
                                 {}});
    }
    if (!names.isEmpty() && answer != mrCancel) {
        FClipFolder = QFileInfo(names.constFirst()).absolutePath();
        const QString adding = QString::fromUtf8(AddingText);
        Operator().ShowProgress(adding);
        // Probed on workers while the picture goes on; the rows and the messages then come
        // in the order the files were chosen.
        TCheckFilesOptions options;
        options.Progress = [this, &adding](int checked, int total) {
            Operator().UpdateProgress(
                    QStringLiteral("%1 %2 из %3").arg(adding).arg(checked).arg(total));
        };
        // Never stopped: it always has an answer.
        const std::vector<TFileCheck> checks = *CheckFiles(names, FOptions.Probe, options);
        // The waiting is over; a message box would come up under the banner.
        Operator().HideProgress();
        QStringList problems;
        std::vector<TClip> clips;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString &name = names[i];
            const TFileCheck &check = checks[size_t(i)];
            if (check.Verdict != TFileVerdict::Playable) {
                problems << FileCheckText(name, check.Verdict);
                continue;
            }
            TClip clip = NewClip();
            clip.Caption = CaptionOfFileName(name);
            clip.FileName = name;
            clip.Duration = check.Duration;
            clips.push_back(clip);
        }
        // The rows go in as one change of the grid, not one per row, which would hold the
        // picture up for a moment on hundreds of files; the files left out are told after.
        // Appended, the last file's row becomes current. Inserted before the current row, each
        // file lands above the one before it (the block reversed, numbered in the order chosen)
        // and the last file's row, the top one, becomes current.
        if (!clips.empty()) {
            TClipList &files = FShow.FileList();
            const QScopedValueRollback loading(FLoading, true);
            if (answer == mrNo) {
                files.InsertRows(files.Count(), clips);
                FFileLink->SetCurrentRow(files.Count() - 1);
            } else {
                const int row = std::max(FFileLink->CurrentRow(), 0);
                std::reverse(clips.begin(), clips.end());
                std::vector<int> idOrder(clips.size());
                for (size_t i = 0; i < idOrder.size(); ++i)
                    idOrder[i] = int(idOrder.size() - 1 - i);
                files.InsertRows(row, clips, idOrder);
                FFileLink->SetCurrentRow(row);
            }
        }
        for (const QString &problem : std::as_const(problems))
            Error(problem);
    }
    FLoading = false;
    RebuildSchedule();
}

void TMainForm::EditFile()
{
    TClipList &files = FShow.FileList();
    if (const int row = FFileLink->CurrentRow(); row >= 0 && row < files.Count()) {
        const qint32 id = files.IdAt(row);
        TClip clip = files.At(row);
        TFileCheck checked;
        // The show runs on while the dialog is open; the row is found again by its id.
        if (RunClipDialog(clip, &checked)) {
            if (const int now = files.RowOfId(id); now >= 0) {
                clip.Duration = checked.Duration;
                const QScopedValueRollback loading(FLoading, true);
                files.Update(now, clip);
                FFileLink->SetCurrentRow(now);
            }
        }
    }
    ListChanged();
}

void TMainForm::DeleteFiles()
{
    TClipList &files = FShow.FileList();
    FLoading = true;
    std::vector<qint32> ids;
    int first = -1;
    for (const int row : DBGrid->SelectedRows()) {
        if (row < 0 || row >= files.Count())
            continue;
        ids.push_back(files.IdAt(row));
        first = first < 0 ? row : std::min(first, row);
    }
    const int removed = files.RemoveRows(ids);
    // The row below the first one deleted becomes current, or the last row.
    if (removed > 0)
        FFileLink->SetCurrentRow(std::min(first, files.Count() - 1));
    FLoading = false;
    DBGrid->clearSelection();
    if (removed > 0)
        FDocument->SetModified();
    ListChanged();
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

bool TMainForm::MoveRecords(const std::vector<int> &rows, int target, bool checkOnly)
{
    TClipList &files = FShow.FileList();
    std::vector<qint32> ids;
    ids.reserve(rows.size());
    for (const int row : rows) {
        if (row >= 0 && row < files.Count())
            ids.push_back(files.IdAt(row));
    }
    const bool moved = files.MoveRows(ids, target, checkOnly);
    if (moved && !checkOnly)
        FDocument->SetModified();
    // Hovering asks on every move of the mouse: nothing to refresh for it.
    if (!checkOnly) {
        UpdateStatus();
        UpdateActions();
    }
    return moved;
}

bool TMainForm::RunClipDialog(TClip &clip, TFileCheck *checked)
{
    const bool accepted = Operator().EditClip(clip, checked);
    if (accepted)
        FClipFolder = QFileInfo(clip.FileName).absolutePath();
    return accepted;
}

QString TMainForm::ClipFolder() const
{
    if (!FClipFolder.isEmpty() && QFileInfo(FClipFolder).isDir())
        return FClipFolder;
    // Else where the current row's file lies, as the operator most likely adds next to it.
    const TClipList &files = FShow.FileList();
    if (const int row = FFileLink->CurrentRow(); row >= 0 && row < files.Count()) {
        const QString folder = QFileInfo(files.At(row).FileName).absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return FOptions.HomeDir.isEmpty() ? QDir::homePath() : FOptions.HomeDir;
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
