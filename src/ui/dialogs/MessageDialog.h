#pragma once

#include "playlist/MessageKinds.h"
#include "ui/dialogs/DialogForm.h"

#include <QString>

class QFrame;
class QLabel;
class QWidget;

// The one dialog through which the program reports errors and asks questions. It is built
// for one message: the layout is made the first time it is shown.
class TShowMsgForm final : public TDialogForm
{
    Q_OBJECT

public:
    // The dialog's fixed metrics, in pixels.
    static constexpr int ImageWidth = 61;
    static constexpr int ButtonWidth = 75;
    static constexpr int ButtonHeight = 25;
    static constexpr int ButtonStep = 77;
    static constexpr int PanelHeight = 35;
    static constexpr int MinWidth = 200;

    TShowMsgForm(const QString &text,
                 TMsgKind kind,
                 TMsgButtons buttons,
                 TMsgButton defaultButton,
                 TMsgButton cancelButton,
                 QWidget *parent = nullptr);

    // A close by the window manager answers Cancel, whatever buttons are shown.
    void reject() override;

protected:
    void FormShow() override;

private:
    void ArrangeDialog(const QString &text,
                       TMsgKind kind,
                       TMsgButtons buttons,
                       TMsgButton defaultButton,
                       TMsgButton cancelButton);

    QLabel *Image = nullptr;
    QLabel *lText = nullptr;
    QFrame *pButtons = nullptr;

    QString FText;
    TMsgKind FKind;
    TMsgButtons FButtons;
    TMsgButton FDefaultButton;
    TMsgButton FCancelButton;
};

// Shows the message modally and returns the result code of the button pressed, or mrCancel
// when the dialog was closed without one.
int ShowMsg(const QString &text,
            TMsgKind kind,
            TMsgButtons buttons,
            TMsgButton defaultButton,
            TMsgButton cancelButton);
