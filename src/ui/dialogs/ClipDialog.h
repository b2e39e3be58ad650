#pragma once

#include "playlist/FileCheck.h"
#include "playlist/ListEditing.h"
#include "playlist/MessageKinds.h"
#include "ui/dialogs/DialogForm.h"

#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QToolButton;
class TSpinEdit;

struct TFileParamsOptions
{
    // The media probe, called on a worker thread (see CheckFiles); null, every regular file
    // plays and measures 0.
    IMediaProbe *Probe = nullptr;
    // Stand-ins for tests: the answer to a message (instead of ShowMsg), and the file chosen in
    // the file dialog (given the path it would start at; nullopt = cancelled).
    std::function<int(const TMsgRequest &request)> Ask;
    std::function<std::optional<QString>(const QString &startPath)> ChooseFile;
};

// The parameters of one playlist row: whether it plays, its file and caption, and its schedule.
// It changes nothing outside itself: EditFileParams copies the values in and out.
class TFileParamsForm final : public TDialogForm
{
    Q_OBJECT

public:
    // The dialog's fixed client size, in pixels.
    static constexpr int ClientWidth = 394;
    static constexpr int ClientHeight = 221;

    explicit TFileParamsForm(const TFileParamsOptions &options, QWidget *parent = nullptr);

    // Fills the controls; the caption given wins over the one the file name derives.
    void SetParams(const TClip &clip);
    // The values the controls hold; the schedule's also when Schedule is off. The length is
    // the one the last OK check measured.
    TClip Params() const;
    // What the last OK check made of the file.
    const TFileCheck &FileCheck() const { return FFileCheck; }

    // Every way out but OK, the close box among them, ends with mrCancel.
    void reject() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sbSelectFileClick();
    void eFileNameChange(const QString &text);
    void cbScheduleClick();
    void UpdateScheduleControls();
    void bOKClick();
    void bCancelClick();
    int Ask(const TMsgRequest &request) const;

    QCheckBox *cbActive = nullptr;
    QLabel *lFileName = nullptr;
    QLineEdit *eFileName = nullptr;
    QToolButton *sbSelectFile = nullptr;
    QLabel *lCaption = nullptr;
    QLineEdit *eCaption = nullptr;
    QGroupBox *gbSchedule = nullptr;
    QCheckBox *cbSchedule = nullptr;
    QLabel *lFirstRun = nullptr;
    QTimeEdit *eFirstRun = nullptr;
    QLabel *lRepCount = nullptr;
    TSpinEdit *eRepCount = nullptr;
    QLabel *lInterval = nullptr;
    TSpinEdit *eInterval = nullptr;
    QFrame *pBottom = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bCancel = nullptr;

    TFileParamsOptions FOptions;
    TFileCheck FFileCheck;
};

// Shows the dialog modally, filled from `params`. On OK overwrites `params`, stores the OK check
// of the file in *checked when it is not null, and returns true; otherwise changes nothing.
bool EditFileParams(TClip &params,
                    const TFileParamsOptions &options,
                    TFileCheck *checked = nullptr);
