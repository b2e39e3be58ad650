#pragma once

#include "schedule/PlayRecorder.h"
#include "schedule/ReportWriter.h"
#include "schedule/StatusReport.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class TShow;
class TVideoForm;

// The report folder of a running player: the play log, "status.json", "heartbeat" and
// "screen.png", the picture on the video window when the show's first frame is drawn and then
// every few minutes, taken from what the engine rendered and encoded off the GUI thread.
//
// The folder is never one the player follows (the playlist's or a clip's, which a sync tool
// fills and empties): when a list brings such a clash, everything goes to the fallback folder
// from then on, and the problem is told once.
class TReportFolder final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TReportFolder)
public:
    static QString ScreenFileName() { return QStringLiteral("screen.png"); }
    static constexpr int ScreenWidth = 640;

    struct TOptions
    {
        QString Folder;
        // Where to write when Folder is a followed one.
        QString FallbackFolder;
        int KeepDays = 90;
        // 0: no pictures.
        int ScreenMinutes = 5;
        QString Version;
        // The playlist file now open; empty for none.
        std::function<QString()> PlayListFile;
        // The playlist the program was started with, if any: its folder and its clips' are
        // checked before anything is written.
        QString StartList;
        // The local time; the system clock when unset (tests).
        std::function<QDateTime()> Now;
        int StatusMSecs = 30000;
        int HeartbeatMSecs = 10000;
    };

    // `video` may be null (no window): no pictures, and the status says nothing of it.
    TReportFolder(TShow &show, TVideoForm *video, TOptions options);

    // The program ends: the play on screen ends as "closed" and the status says so.
    void Close();
    // A problem told to the operator, for the status.
    void NoteProblem(const QString &text);
    // The picture on screen saved (see TMpvVideoWidget::RequestPicture); `done` hears whether
    // there was one.
    void SavePicture(std::function<void(bool)> done = {});

    TReportWriter &Writer() { return FWriter; }
    TPlayRecorder &Recorder() { return FRecorder; }
    TStatusReporter &Status() { return FStatus; }

signals:
    // For the status bar and the log: the folder cannot be written, or it was moved.
    void Problem(const QString &message);

private:
    void CheckFolder();
    // Everything goes to the fallback folder from now on, and the problem is told.
    void Move(const QString &folder);

    TShow &FShow;
    TVideoForm *FVideo;
    TOptions FOptions;
    // Where the writer starts: the folder, or the fallback when the start list follows it.
    QString FStartFolder;
    TReportWriter FWriter;
    TPlayRecorder FRecorder;
    TStatusReporter FStatus;
    QTimer FPictures;
    QTimer FFirstPicture;
    bool FMoved = false;
};
