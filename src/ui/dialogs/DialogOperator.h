#pragma once

#include "playlist/Operator.h"

#include <functional>

class IMediaProbe;
class QWidget;

// The person at the screen: the message dialog, the file dialogs, the dialog that adds
// several files, the clip dialog with the media probe, and the progress banner.
class TDialogOperator final : public IOperator
{
public:
    // The file dialogs open over `parent`; `probe` (null: every regular file plays and measures
    // 0) checks the clip dialog's file; `report` takes the problems for nobody's box. The
    // parent and the probe must outlive the operator.
    TDialogOperator(QWidget *parent,
                    IMediaProbe *probe,
                    std::function<void(const QString &text)> report);

    int Ask(const TMsgRequest &request) override;
    std::optional<QString> ChooseOpenFile(const TFileChoice &choice) override;
    std::optional<QString> ChooseSaveFile(const TFileChoice &choice) override;
    QStringList ChooseMediaFiles(const TFileChoice &choice) override;
    bool EditClip(TClip &clip, TFileCheck *checked) override;
    void ShowProgress(const QString &text) override;
    void UpdateProgress(const QString &text) override;
    void HideProgress() override;
    void TellProblem(const QString &text) override;

private:
    QWidget *FParent;
    IMediaProbe *FProbe;
    std::function<void(const QString &text)> FReport;
};
