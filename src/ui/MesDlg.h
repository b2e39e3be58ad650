#pragma once

#include "ui/DialogForm.h"

#include <QString>

#include <cstdint>
#include <initializer_list>

class QFrame;
class QLabel;
class QWidget;

enum TMsgKind : std::uint8_t { mkWarning, mkError, mkInformation, mkConfirmation };

enum TMsgButton : std::uint8_t {
    mbNone,
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll
};

// The codes ShowMsg returns; callers compare its result with these numbers.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10
};

// A set of buttons, bit n standing for button n. Bits 0 and 11 to 15 may be set by a caller
// that builds the mask by hand; they never produce a button.
class TMsgButtons final
{
public:
    constexpr TMsgButtons() = default;
    constexpr TMsgButtons(std::initializer_list<TMsgButton> buttons)
    {
        for (TMsgButton b : buttons)
            FBits = std::uint16_t(FBits | (1u << b));
    }
    static constexpr TMsgButtons FromBits(std::uint16_t bits)
    {
        TMsgButtons set;
        set.FBits = bits;
        return set;
    }

    constexpr std::uint16_t Bits() const { return FBits; }
    constexpr bool Contains(TMsgButton b) const
    {
        return b >= mbYes && b <= mbYesToAll && (FBits & (1u << b)) != 0;
    }
    // Only the buttons that produce a button count.
    constexpr bool IsEmpty() const { return Count() == 0; }
    constexpr int Count() const
    {
        int n = 0;
        for (int b = mbYes; b <= mbYesToAll; ++b)
            n += Contains(TMsgButton(b)) ? 1 : 0;
        return n;
    }

private:
    std::uint16_t FBits = 0;
};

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
