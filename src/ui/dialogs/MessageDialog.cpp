/*
 * Shows one message with its icon and a row of buttons, and ends exec() with the code of the
 * button pressed. The constructor only stores the request and makes the icon, the text label and
 * the empty button panel. The first show runs FormShow, which creates the buttons, measures the
 * text and fixes the window's size, after which the base class centres it. Two constant tables
 * supply captions, icons and result codes, and are indexed directly by the message kind and the
 * button id.
 */
#include "ui/dialogs/MessageDialog.h"

#include "ui/dialogs/DialogFont.h"
#include "ui/dialogs/Themes.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <array>

namespace {

struct TShowMsgInfo
{
    const char *Caption;
    const char *IconPath;
};

struct TButtonInfo
{
    int Result;
    const char *Caption;
    const char *Name;
};

// Indexed by TMsgKind without a range check, so the rows must stay in the order of that enum and a
// new kind needs a row here.
constexpr std::array<TShowMsgInfo, 4> ShowMsgInfos{{
        {"Предупреждение", ":/ui/icons/warning.png"},
        {"Ошибка", ":/ui/icons/error.png"},
        {"Информация", ":/ui/icons/information.png"},
        {"Подтверждение", ":/ui/icons/confirmation.png"},
}};

// Indexed by TMsgButton, so a row's position must equal the button's enum value. Row 0 is a
// placeholder that keeps the others aligned; the loop in ArrangeDialog starts at mbYes.
constexpr std::array<TButtonInfo, 11> ButtonInfos{{
        {mrNone, "", ""},
        {mrYes, "&Да", "bYes"},
        {mrNo, "&Нет", "bNo"},
        {mrOk, "OK", "bOK"},
        {mrCancel, "Отмена", "bCancel"},
        {mrAbort, "&Аборт", "bAbort"},
        {mrRetry, "&Повторить", "bRetry"},
        {mrIgnore, "&Игнорировать", "bIgnore"},
        {mrAll, "&Все", "bAll"},
        {mrNoToAll, "Н&ет для всех", "bNoToAll"},
        {mrYesToAll, "Д&а для всех", "bYesToAll"},
}};

// The buttons keep their 75 pixels; a condensed face lets the longest caption, "Игнорировать",
// fit inside the button's frame.
QFont ButtonFont()
{
    return CondensedFont(10);
}

} // namespace

TShowMsgForm::TShowMsgForm(const QString &text,
                           TMsgKind kind,
                           TMsgButtons buttons,
                           TMsgButton defaultButton,
                           TMsgButton cancelButton,
                           QWidget *parent)
    : TDialogForm(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
    , FText(text)
    , FKind(kind)
    , FButtons(buttons)
    , FDefaultButton(defaultButton)
    , FCancelButton(cancelButton)
{
    setObjectName(QStringLiteral("ShowMsgForm"));
    setWindowTitle(QStringLiteral("Тип сообщения"));
    // A theme pads push buttons for captions that size them; these buttons have a fixed width
    // and need the room for their captions.
    setStyleSheet(QStringLiteral("QPushButton { padding-left: 0px; padding-right: 0px; }"));
    resize(392, 95);

    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAlignment(Qt::AlignCenter);
    Image->setMinimumSize(60, 60);
    Image->setGeometry(0, 0, ImageWidth, height() - PanelHeight);

    lText = new QLabel(this);
    lText->setObjectName(QStringLiteral("lText"));
    lText->setTextFormat(Qt::PlainText);
    lText->setWordWrap(false);
    lText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lText->move(ImageWidth, 0);
    lText->setText(QStringLiteral("Текст сообщения:"));
    lText->adjustSize();

    pButtons = new QFrame(this);
    pButtons->setObjectName(QStringLiteral("pButtons"));
    pButtons->setFrameShape(QFrame::NoFrame);
    pButtons->setGeometry(0, height() - PanelHeight, width(), PanelHeight);
}

void TShowMsgForm::reject()
{
    // QDialog's own reject() would make exec() return QDialog::Rejected; done() hands the caller a
    // button code instead.
    done(mrCancel);
}

void TShowMsgForm::FormShow()
{
    // The buttons are made here, so the colour scheme has to come second to find them in place.
    ArrangeDialog(FText, FKind, FButtons, FDefaultButton, FCancelButton);
    ApplyColorScheme(this);
}

void TShowMsgForm::ArrangeDialog(const QString &text,
                                 TMsgKind kind,
                                 TMsgButtons buttons,
                                 TMsgButton defaultButton,
                                 TMsgButton cancelButton)
{
    // A message without buttons could not be answered, so an empty set becomes a single OK.
    if (buttons.IsEmpty())
        buttons = TMsgButtons{mbOK};

    setWindowTitle(QString::fromUtf8(ShowMsgInfos[kind].Caption));
    Image->setPixmap(QPixmap(QString::fromLatin1(ShowMsgInfos[kind].IconPath)));

    lText->setText(text);
    // The base class has already set the dialog font, so this measures the text as it will be
    // drawn. With word wrap off, the longest line decides the width.
    lText->adjustSize();

    const int n = buttons.Count();
    // Each button takes a step of 77: 75 of its own and a gap of 2. Two buttons need 156.
    const int buttonsWidth = ButtonStep * n + 2;
    // The minimum of 200 applies to the client width: the frame a window manager puts around
    // a tool window is not known before the window is mapped.
    const int clientWidth
            = std::max({buttonsWidth, Image->width() + lText->width() + 10, int(MinWidth)});

    // Centres the row. With two buttons in a client width of 200, x starts at 100 - 78 + 2 = 24,
    // the buttons stand at 24 and 101, and the last ends at 176, leaving 24 on both sides.
    int x = clientWidth / 2 - buttonsWidth / 2 + 2;
    // The buttons appear in the order of the enum, whatever order the caller named them in.
    for (int id = mbYes; id <= mbYesToAll; ++id) {
        const auto button = TMsgButton(id);
        if (!buttons.Contains(button))
            continue;
        const TButtonInfo &info = ButtonInfos[size_t(id)];
        auto *b = new QPushButton(QString::fromUtf8(info.Caption), pButtons);
        b->setObjectName(QString::fromLatin1(info.Name));
        // Set by hand because SetDialogFont ran before this button existed.
        b->setFont(ButtonFont());
        b->setGeometry(x, 0, ButtonWidth, ButtonHeight);
        // The dialog is already on its way to the screen: new children must be shown by hand.
        b->show();
        const int result = info.Result;
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        if (button == defaultButton) {
            b->setDefault(true);
            b->setFocus(Qt::OtherFocusReason);
        }
        // Escape presses the cancel button alone; a cancel button outside the set leaves it
        // without effect.
        if (button == cancelButton)
            SetCancelButton(b);
        x += ButtonStep;
    }

    // The text keeps 10 pixels above and below, but the area is no lower than the icon's 60. A
    // text 13 high gives 60 + 35 = 95; one 60 high gives 80 + 35 = 115.
    const int clientHeight = std::max(lText->height() + 20, Image->height()) + PanelHeight;
    setFixedSize(clientWidth, clientHeight);
    Image->setGeometry(0, 0, ImageWidth, clientHeight - PanelHeight);
    pButtons->setGeometry(0, clientHeight - PanelHeight, clientWidth, PanelHeight);
    lText->move(Image->width(), 10);
}

int ShowMsg(const QString &text,
            TMsgKind kind,
            TMsgButtons buttons,
            TMsgButton defaultButton,
            TMsgButton cancelButton)
{
    TShowMsgForm form(text, kind, buttons, defaultButton, cancelButton);
    return form.exec();
}
