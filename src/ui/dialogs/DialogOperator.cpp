/*
 * Puts the questions and notices of the IOperator interface on the screen. Each question runs a
 * modal dialog made on the stack and turns its outcome into a plain value: a result code, a path,
 * a list or a bool. A cancelled file dialog comes back as nullopt or an empty list, so callers
 * test the value and never see a dialog. Progress goes to the shared waiting banner, and problems
 * go to the callback given at construction.
 */
#include "ui/dialogs/DialogOperator.h"

#include "ui/dialogs/AddFilesDialog.h"
#include "ui/dialogs/ClipDialog.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/dialogs/ProgressBanner.h"

#include <QFileDialog>
#include <QFileInfo>

#include <utility>

TDialogOperator::TDialogOperator(QWidget *parent,
                                 IMediaProbe *probe,
                                 std::function<void(const QString &text)> report)
    : FParent(parent)
    , FProbe(probe)
    , FReport(std::move(report))
{}

int TDialogOperator::Ask(const TMsgRequest &request)
{
    TShowMsgForm form(request.Text,
                      request.Kind,
                      request.Buttons,
                      request.DefaultButton,
                      request.CancelButton);
    if (!request.Caption.isEmpty())
        form.setWindowTitle(request.Caption);
    return form.exec();
}

std::optional<QString> TDialogOperator::ChooseOpenFile(const TFileChoice &choice)
{
    QFileDialog dialog(FParent, choice.Title);
    dialog.setNameFilter(choice.Filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile refuses a name that is not on disk; AnyFile lets the operator type a new one.
    dialog.setFileMode(choice.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(choice.DefaultSuffix);
    // The start path is split in two: for "/lists/a.txt" the dialog opens in "/lists" with "a.txt"
    // already chosen. A relative path is resolved against the working folder.
    dialog.setDirectory(QFileInfo(choice.StartPath).absolutePath());
    dialog.selectFile(QFileInfo(choice.StartPath).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> TDialogOperator::ChooseSaveFile(const TFileChoice &choice)
{
    QFileDialog dialog(FParent, choice.Title);
    dialog.setNameFilter(choice.Filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(choice.DefaultSuffix);
    // The option is a negative one, hence the inversion: ConfirmOverwrite set means the dialog
    // asks before it accepts an existing file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !choice.ConfirmOverwrite);
    dialog.setDirectory(QFileInfo(choice.StartPath).absolutePath());
    dialog.selectFile(QFileInfo(choice.StartPath).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

QStringList TDialogOperator::ChooseMediaFiles(const TFileChoice &choice)
{
    TAddFilesDialog dialog(choice, FParent);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.Files();
}

bool TDialogOperator::EditClip(TClip &clip, TFileCheck *checked)
{
    // Ask and ChooseFile stay empty, so the clip dialog uses its real message box and file dialog.
    TFileParamsOptions options;
    options.Probe = FProbe;
    return EditFileParams(clip, options, checked);
}

void TDialogOperator::ShowProgress(const QString &text)
{
    ShowWaiting(text);
}

void TDialogOperator::UpdateProgress(const QString &text)
{
    // Does the same as ShowProgress, so the text may be updated without a separate first call.
    ShowWaiting(text);
}

void TDialogOperator::HideProgress()
{
    HideWaiting();
}

void TDialogOperator::TellProblem(const QString &text)
{
    // Calling an empty std::function throws, so without a callback the text is dropped.
    if (FReport)
        FReport(text);
}
