#pragma once

#include "schedule/PlayLog.h"
#include "schedule/ReportWriter.h"

#include <QDateTime>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class TPlayRecorder;
class TShow;

// What "status.json" in the report folder says of the player, for a monitoring agent or an
// owner who looks from afar. Times are UTC, ISO 8601 with milliseconds and "Z".
struct TShowStatus
{
    QString Version;
    QDateTime StartedUtc;
    QDateTime WrittenUtc;
    // The playlist file (empty for a list not saved) and its modification time.
    QString PlayListFile;
    QDateTime PlayListModifiedUtc;
    // "playing", "waiting" (the constant list plays nothing and is tried again) or "stopped";
    // since when, and why (empty while it plays).
    QString State;
    QDateTime StateSinceUtc;
    QString StateReason;
    // The play on screen, and how long its picture has shown (none before its first frame).
    std::optional<TPlayRecord> OnScreen;
    std::optional<qint64> PositionMSecs;
    // The scheduled run the alarm is armed for: its caption, file and local time "HH:MM:SS".
    QString NextCaption;
    QString NextFile;
    QString NextTime;
    // The last problem told to the operator.
    QString LastProblem;
    QDateTime LastProblemUtc;
    // Today's play log so far (its counts looked up on the writer's thread).
    QDate Today;
    TReportWriter::TDayCounts Counts;
    // The video window: the screen it is on, its place on the desktop, whether it shows.
    QString VideoScreen;
    QRect VideoGeometry;
    bool VideoVisible = false;
    // The process's resident memory; -1 when unknown.
    qint64 ResidentBytes = -1;
};

namespace StatusReport {

// The JSON document, UTF-8, ending with a line end.
QByteArray Json(const TShowStatus &status);
// The resident memory of this process, from /proc; -1 when it cannot be read.
qint64 ResidentBytes();

} // namespace StatusReport

// Keeps "status.json" and "heartbeat" in the report folder: the status rewritten whenever the
// show changes (what plays, a play's start or end, a missed run, a problem) and at least every
// 30 s; the heartbeat touched every 10 s from this thread's turn, so that its
// age tells a watcher whether the GUI thread still turns. The writing (and the looks at the
// playlist file and at the process's memory) happen on the writer's thread.
class TStatusReporter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TStatusReporter)
public:
    static QString StatusFileName() { return QStringLiteral("status.json"); }
    static QString HeartbeatFileName() { return QStringLiteral("heartbeat"); }

    struct TVideoPlace
    {
        QString Screen;
        QRect Geometry;
        bool Visible = false;
    };
    struct TOptions
    {
        QString Version;
        // The playlist file now open; empty for none.
        std::function<QString()> PlayListFile;
        // Where the video window is; nothing said of it when unset.
        std::function<TVideoPlace()> VideoPlace;
        // The local time with its offset; the system clock when unset.
        std::function<QDateTime()> Now;
        int StatusMSecs = 30000;
        int HeartbeatMSecs = 10000;
    };

    TStatusReporter(TShow &show, TPlayRecorder &recorder, TReportWriter &writer, TOptions options);

    // A problem told to the operator (the status bar, the log).
    void NoteProblem(const QString &text);
    // The status as it stands (without what is looked up on the writer's thread).
    TShowStatus Status() const;
    // Written now.
    void WriteNow();
    // The program ends: the show is stopped with that reason from now on.
    void Close();

private:
    void ShowChanged();
    void FollowState();

    TShow &FShow;
    TPlayRecorder &FRecorder;
    TReportWriter &FWriter;
    TOptions FOptions;
    QDateTime FStarted;
    QString FState;
    QDateTime FStateSince;
    QString FWaitReason;
    QString FStopReason;
    bool FClosed = false;
    QString FLastProblem;
    QDateTime FLastProblemAt;
    QTimer FStatusTimer;
    QTimer FHeartbeat;
    // Changes of one turn of the event loop make one write.
    QTimer FSoon;
};
