#include "playlist/ListEditor.h"

#include "playlist/FileCheck.h"
#include "playlist/ListEditing.h"
#include "playlist/PlayListDocument.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const char *const AddingText = "Добавление файлов...";

} // namespace

TListEditor::TListEditor(TClipList &files,
                         TPlayListDocument &document,
                         IMediaProbe *probe,
                         const QString &homeDir)
    : FFiles(files)
    , FDocument(document)
    , FProbe(probe)
    , FHomeDir(homeDir)
{}

bool TListEditor::RunClipDialog(IOperator &op, TClip &clip, TFileCheck *checked)
{
    const bool accepted = op.EditClip(clip, checked);
    if (accepted)
        FClipFolder = QFileInfo(clip.FileName).absolutePath();
    return accepted;
}

std::optional<int> TListEditor::AddClip(IOperator &op)
{
    TClip clip = NewClip();
    TFileCheck checked;
    if (!RunClipDialog(op, clip, &checked))
        return std::nullopt;
    clip.Duration = checked.Duration;
    FFiles.Append(clip);
    return FFiles.Count() - 1;
}

TListEditor::TAdded TListEditor::AddFiles(IOperator &op, int currentRow)
{
    TFileChoice choice;
    choice.Title = QStringLiteral("Добавление файлов");
    choice.Filter = QStringLiteral("Все файлы (*)");
    choice.DefaultSuffix = QStringLiteral("avi");
    choice.MustExist = true;
    choice.StartPath = ClipFolder(currentRow);
    const QStringList names = op.ChooseMediaFiles(choice);
    if (names.isEmpty())
        return {};
    const int answer = op.Ask({QStringLiteral("Вставить в текущее место курсора?"),
                               mkConfirmation,
                               {mbYes, mbNo, mbCancel},
                               mbYes,
                               mbCancel,
                               {}});
    if (answer == mrCancel)
        return {};
    FClipFolder = QFileInfo(names.constFirst()).absolutePath();
    const QString adding = QString::fromUtf8(AddingText);
    op.ShowProgress(adding);
    // Probed on workers while the picture goes on; the rows and the messages then come in the
    // order the files were chosen.
    TCheckFilesOptions options;
    options.Progress = [&op, &adding](int checked, int total) {
        op.UpdateProgress(QStringLiteral("%1 %2 из %3").arg(adding).arg(checked).arg(total));
    };
    // Never stopped: it always has an answer.
    const std::vector<TFileCheck> checks = *CheckFiles(names, FProbe, options);
    // The waiting is over; a message box would come up under the banner.
    op.HideProgress();
    TAdded added;
    std::vector<TClip> clips;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names[i];
        const TFileCheck &check = checks[size_t(i)];
        if (check.Verdict != TFileVerdict::Playable) {
            added.Problems << FileCheckText(name, check.Verdict);
            continue;
        }
        TClip clip = NewClip();
        clip.Caption = CaptionOfFileName(name);
        clip.FileName = name;
        clip.Duration = check.Duration;
        clips.push_back(clip);
    }
    if (clips.empty())
        return added;
    // The rows go in as one change of the grid, not one per row, which would hold the picture
    // up for a moment on hundreds of files. Appended, the last file's row becomes current.
    // Inserted before the current row, each file lands above the one before it (the block
    // reversed, numbered in the order chosen) and the last file's row, the top one, becomes
    // current.
    if (answer == mrNo) {
        FFiles.InsertRows(FFiles.Count(), clips);
        added.CurrentRow = FFiles.Count() - 1;
    } else {
        const int row = std::max(currentRow, 0);
        std::reverse(clips.begin(), clips.end());
        std::vector<int> idOrder(clips.size());
        for (size_t i = 0; i < idOrder.size(); ++i)
            idOrder[i] = int(idOrder.size() - 1 - i);
        FFiles.InsertRows(row, clips, idOrder);
        added.CurrentRow = row;
    }
    return added;
}

void TListEditor::TellProblems(IOperator &op, const QStringList &problems)
{
    for (const QString &problem : problems)
        ShowError(op, problem);
}

std::optional<int> TListEditor::EditRow(IOperator &op, int row)
{
    if (row < 0 || row >= FFiles.Count())
        return std::nullopt;
    const qint32 id = FFiles.IdAt(row);
    TClip clip = FFiles.At(row);
    TFileCheck checked;
    if (!RunClipDialog(op, clip, &checked))
        return std::nullopt;
    const int now = FFiles.RowOfId(id);
    if (now < 0)
        return std::nullopt;
    clip.Duration = checked.Duration;
    FFiles.Update(now, clip);
    return now;
}

std::vector<qint32> TListEditor::IdsOfRows(const std::vector<int> &rows) const
{
    std::vector<qint32> ids;
    ids.reserve(rows.size());
    for (const int row : rows) {
        if (row >= 0 && row < FFiles.Count())
            ids.push_back(FFiles.IdAt(row));
    }
    return ids;
}

std::optional<int> TListEditor::DeleteRows(const std::vector<int> &rows)
{
    const std::vector<qint32> ids = IdsOfRows(rows);
    // The first row deleted, in the list as it stands now.
    int first = -1;
    for (const int row : rows) {
        if (row >= 0 && row < FFiles.Count())
            first = first < 0 ? row : std::min(first, row);
    }
    if (FFiles.RemoveRows(ids) == 0)
        return std::nullopt;
    FDocument.SetModified();
    return std::min(first, FFiles.Count() - 1);
}

bool TListEditor::MoveRows(const std::vector<int> &rows, int target, bool checkOnly)
{
    const bool moved = FFiles.MoveRows(IdsOfRows(rows), target, checkOnly);
    if (moved && !checkOnly)
        FDocument.SetModified();
    return moved;
}

QString TListEditor::ClipFolder(int currentRow) const
{
    if (!FClipFolder.isEmpty() && QFileInfo(FClipFolder).isDir())
        return FClipFolder;
    // Else where the current row's file lies, as the operator most likely adds next to it.
    if (currentRow >= 0 && currentRow < FFiles.Count()) {
        const QString folder = QFileInfo(FFiles.At(currentRow).FileName).absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return FHomeDir.isEmpty() ? QDir::homePath() : FHomeDir;
}
