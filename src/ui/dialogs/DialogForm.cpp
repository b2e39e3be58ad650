#include "ui/dialogs/DialogForm.h"

#include "ui/dialogs/DialogFont.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

void CentreOnScreen(QWidget *window)
{
    const QScreen *s = window->screen();
    if (!s)
        return;
    const QWindow *handle = window->windowHandle();
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    QRect outer(QPoint(), window->size().grownBy(frame));
    outer.moveCenter(s->availableGeometry().center());
    window->move(outer.topLeft());
}

TDialogForm::TDialogForm(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowStaysOnTopHint)
{
    setFont(DialogFont());
}

void TDialogForm::SetCancelButton(QAbstractButton *button)
{
    FCancelButton = button;
}

QPushButton *TDialogForm::CreateDialogButton(const char *name,
                                             const QString &text,
                                             QStyle::StandardPixmap icon,
                                             int left,
                                             QWidget *panel)
{
    auto *button = new QPushButton(panel->style()->standardIcon(icon), text, panel);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, 4, 80, 25);
    // The themes pad push buttons for captions that size them; these have a fixed width and
    // need the room for the glyph and "Отмена". Set on the button alone, so that nothing the
    // dialog opens later (a colour or file dialog) inherits it.
    button->setStyleSheet(QStringLiteral("QPushButton { padding-left: 2px; padding-right: 2px; }"));
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

bool TDialogForm::IsEnter(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers others
            = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
           && others == Qt::NoModifier;
}

void TDialogForm::FocusNextAsTab()
{
    // Qt's styles frame the focused control only once the keyboard has moved the focus in the
    // window, which Qt itself notes for Tab and the arrow keys alone.
    setAttribute(Qt::WA_KeyboardFocusChange);
    focusNextChild();
}

void TDialogForm::showEvent(QShowEvent *event)
{
    if (!FShown) {
        FShown = true;
        SetDialogFont(this);
        FormShow();
        CentreOnScreen(this);
    }
    QDialog::showEvent(event);
}

void TDialogForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (FCancelButton)
            FCancelButton->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
