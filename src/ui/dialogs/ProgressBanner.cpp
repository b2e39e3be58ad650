#include "ui/dialogs/ProgressBanner.h"

#include "ui/dialogs/DialogForm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QWindow>

namespace {

// At most one banner at a time; null when none is shown.
TWaitingForm *WaitingForm = nullptr;

} // namespace

TWaitingForm::TWaitingForm(QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                      | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("WaitingForm"));
    setWindowTitle(QStringLiteral("Выполнение..."));
    // The banner must not take the focus from the window whose command is running.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowOpacity(200 / 255.0);
    setFixedSize(400, 100);

    pClient = new QFrame(this);
    pClient->setObjectName(QStringLiteral("pClient"));
    pClient->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pClient->setLineWidth(1);
    pClient->setGeometry(0, 0, 392, 73);

    lText = new QLabel(pClient);
    lText->setObjectName(QStringLiteral("lText"));
    lText->setGeometry(8, 8, 373, 57);
    lText->setTextFormat(Qt::PlainText);
    lText->setWordWrap(false);
    lText->setAlignment(Qt::AlignCenter);
    // 13 pixels high, in pixels rather than points so that the line fits the same everywhere.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    lText->setFont(font);
    QPalette palette = lText->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    lText->setPalette(palette);
    lText->setText(QStringLiteral("Текст"));

    CentreOnScreen(this);
}

void TWaitingForm::SetText(const QString &text)
{
    lText->setText(text);
}

void ShowWaiting(const QString &text)
{
    if (!QApplication::activeWindow())
        return;
    // A banner already up takes the new text: a count goes up many times a second.
    if (WaitingForm && WaitingForm->isVisible()) {
        WaitingForm->SetText(text);
        WaitingForm->repaint();
        return;
    }
    HideWaiting();
    WaitingForm = new TWaitingForm;
    WaitingForm->SetText(text);
    WaitingForm->show();
    WaitingForm->raise();
    // A window system maps the window asynchronously; until it is exposed a repaint draws
    // nothing, and the caller will not run the event loop for a while.
    const QDeadlineTimer deadline(200);
    while (WaitingForm->windowHandle() && !WaitingForm->windowHandle()->isExposed()
           && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    WaitingForm->repaint();
}

void HideWaiting()
{
    delete WaitingForm;
    WaitingForm = nullptr;
}
