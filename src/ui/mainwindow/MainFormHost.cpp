#include "schedule/Show.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/dialogs/ProgressBanner.h"
#include "ui/mainwindow/MainForm.h"

#include <QFileDialog>
#include <QFileInfo>

// The main window as the playlist document's host: its questions, file dialogs and banner.

namespace {

// What a button answers when nobody is there to press it.
int ResultOf(TMsgButton button)
{
    switch (button) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    default:
        return mrCancel;
    }
}

} // namespace

// IDocumentHost

int TMainForm::ShowMsg(const QString &text,
                       TMsgKind kind,
                       TMsgButtons buttons,
                       TMsgButton defaultButton,
                       TMsgButton cancelButton,
                       const QString &caption)
{
    // Nobody is at the screen, or the system is ending the program: no box may hold it up.
    if (FUnattended || FClosingWithoutQuestions) {
        ShowProblem(text);
        return ResultOf(cancelButton);
    }
    if (FOptions.Ask)
        return FOptions.Ask({text, kind, buttons, defaultButton, cancelButton, caption});
    TShowMsgForm form(text, kind, buttons, defaultButton, cancelButton);
    if (!caption.isEmpty())
        form.setWindowTitle(caption);
    return form.exec();
}

std::optional<QString> TMainForm::ChooseOpenFile(const TFileChoice &choice)
{
    if (FOptions.ChooseFile)
        return FOptions.ChooseFile(choice, false);
    QFileDialog dialog(this, choice.Title);
    dialog.setNameFilter(choice.Filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(choice.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(choice.DefaultSuffix);
    dialog.setDirectory(QFileInfo(choice.StartPath).absolutePath());
    dialog.selectFile(QFileInfo(choice.StartPath).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> TMainForm::ChooseSaveFile(const TFileChoice &choice)
{
    if (FOptions.ChooseFile)
        return FOptions.ChooseFile(choice, true);
    QFileDialog dialog(this, choice.Title);
    dialog.setNameFilter(choice.Filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(choice.DefaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !choice.ConfirmOverwrite);
    dialog.setDirectory(QFileInfo(choice.StartPath).absolutePath());
    dialog.selectFile(QFileInfo(choice.StartPath).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void TMainForm::DocumentChanged()
{
    UpdateActions();
    UpdateStatus();
}

void TMainForm::ShowProgress(const QString &text)
{
    ShowWaiting(text);
}

void TMainForm::UpdateProgress(const QString &text)
{
    ShowWaiting(text);
}

void TMainForm::HideProgress()
{
    HideWaiting();
}
