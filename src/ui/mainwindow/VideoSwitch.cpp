/*
 * Toggle shows or closes the video window, while an event filter on that window keeps the
 * command's check mark in step however the window is shown or hidden.
 */
#include "ui/mainwindow/VideoSwitch.h"

#include <QAction>
#include <QEvent>
#include <QWidget>

TVideoSwitch::TVideoSwitch(QWidget *video,
                           QAction &command,
                           const QList<QAction *> &commands,
                           QObject *parent)
    : QObject(parent)
    , FVideo(video)
    , FCommand(command)
{
    if (!video)
        return;
    video->installEventFilter(this);
    video->addActions(commands);
}

TVideoSwitch::~TVideoSwitch()
{
    if (FVideo)
        FVideo->removeEventFilter(this);
}

void TVideoSwitch::Toggle()
{
    if (!FVideo)
        return;
    if (FVideo->isVisible()) {
        FVideo->close();
    } else {
        FVideo->show();
        FVideo->raise();
    }
    // Asks the window rather than assuming: a show may be put off, and then the filter sets the
    // mark when the Show event comes.
    FCommand.setChecked(FVideo->isVisible());
}

bool TVideoSwitch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FVideo && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        if (event->type() == QEvent::Show || !event->spontaneous())
            FCommand.setChecked(event->type() == QEvent::Show);
    }
    return QObject::eventFilter(watched, event);
}
