#pragma once

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;

// A borderless, slightly translucent banner with one line of text, shown in the middle of the
// screen while a long command runs on the GUI thread. It takes no input.
class TWaitingForm final : public QWidget
{
    Q_OBJECT

public:
    explicit TWaitingForm(QWidget *parent = nullptr);

    void SetText(const QString &text);

private:
    QFrame *pClient = nullptr;
    QLabel *lText = nullptr;
};

// Shows the banner with `text`, replacing one already shown, and paints it before returning,
// since the caller goes on working without letting events run. Does nothing while the
// application is not the active one.
void ShowWaiting(const QString &text);
// Removes the banner, if one is shown.
void HideWaiting();
