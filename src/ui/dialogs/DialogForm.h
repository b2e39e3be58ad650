#pragma once

#include <QDialog>
#include <QPointer>
#include <QStyle>

class QAbstractButton;
class QKeyEvent;
class QPushButton;

// Puts a window in the middle of the available area of its screen. Frame margins are known
// before the first show only where Qt's platform draws the frame itself; under a window manager
// they are zero until the window is mapped, so there the client area is centred.
void CentreOnScreen(QWidget *window);

// What every dialog of the program does the same way: it stays on top, is drawn in the dialog
// font, is filled by FormShow on its first show and then centred on the screen at the size
// FormShow left it, and Escape presses its cancel button.
//
// A dialog derives from it, passes its window kind and border hints, makes its widgets in its
// constructor, names its cancel button, and overrides FormShow to fill the widgets and apply
// the colour scheme.
class TDialogForm : public QDialog
{
    Q_OBJECT

protected:
    // `flags` is the window kind with its border hints; the stay-on-top hint is added.
    TDialogForm(QWidget *parent, Qt::WindowFlags flags);

    // Runs once, on the first show, after every widget made so far has the dialog font and
    // before the dialog is centred. A later show keeps the contents and the place the operator
    // left.
    virtual void FormShow() {}

    // The button Escape presses, so that Escape does exactly what a click on it does. Without
    // one Escape does nothing: it never closes the dialog behind the buttons' backs.
    void SetCancelButton(QAbstractButton *button);

    // A button of the panel along the bottom of a dialog (OK, Cancel): 80 x 25 at `left`, 4 from
    // the panel's top, with the style's glyph beside its caption. It is never a default button:
    // in these dialogs Enter moves the focus.
    static QPushButton *CreateDialogButton(const char *name,
                                           const QString &text,
                                           QStyle::StandardPixmap icon,
                                           int left,
                                           QWidget *panel);

    // Enter (either key, with or without Shift) in dialogs where it moves the focus rather than
    // pressing a default button.
    static bool IsEnter(const QKeyEvent *event);
    // Moves the focus to the next control in the tab order as Tab does, showing the focus frame
    // as Tab shows it.
    void FocusNextAsTab();

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<QAbstractButton> FCancelButton;
    bool FShown = false;
};
