#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

// The "Видео" command and the video window: the command shows the window (raised) or closes
// it, and its check mark follows the window. A hide of the window's own (closed, or the
// command again) clears the mark; a minimise by the window system does not.
class TVideoSwitch final : public QObject
{
    Q_OBJECT
public:
    // `commands` are the main window's actions: their keys work in the video window too, as the
    // operator may have clicked the picture last (the grid's own keys stay the grid's). `video`
    // may be null: the command does nothing then.
    TVideoSwitch(QWidget *video, QAction &command, const QList<QAction *> &commands, QObject *parent);
    ~TVideoSwitch() override;

    void Toggle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> FVideo;
    QAction &FCommand;
};
