#pragma once

#include "schedule/PlayLog.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// Writes the report folder (the play log, the status, the heartbeat, the picture on screen) on
// a thread of its own, so that a disk that is full, slow or gone delays no frame. Each line goes out in one append; a line that cannot be written stays
// queued and is tried again every RetryMSecs, and the failure is told once until a write
// succeeds. A line cut off by a power cut at the end of a day's file is removed before the
// next line is appended, so a reader never meets a broken line.
//
// The play on screen is kept in "playing.csv" (written to a temporary file and renamed), so a
// reader sees it; a writer that finds one left by a run that was killed appends it to its day
// with the end "aborted": a kill loses at most the end of the play in progress, and no play is
// written twice.
class TReportWriter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TReportWriter)
public:
    static constexpr int RetryMSecs = 5000;
    static QString PlayingFileName() { return QStringLiteral("playing.csv"); }

    // `keepDays`: day files older than that many days before today are deleted (at the start
    // and when a day begins); 0 keeps them all. The folder is made when missing.
    TReportWriter(const QString &folder, int keepDays, QObject *parent = nullptr);
    // Writes what is queued, waiting at most a second for a disk that does not answer.
    ~TReportWriter() override;

    // A play that ended, for the file of `day` (the local day it started).
    void Append(const TPlayRecord &record, const QDate &day);
    // A scheduled run that did not play, for the file of `day` (the day it was planned for):
    // written only when that day's file has no line for its planned second yet, so that every
    // planned run of a day appears once, whoever tells of it and however often.
    void AppendMissed(const TPlayRecord &record, const QDate &day);
    // The play now on screen, or none.
    void SetPlaying(const std::optional<TPlayRecord> &record);
    // The file `name` of the folder is to hold what `content` makes, called on the writing
    // thread (so it may take its time: an image encoded, say); written to a temporary file and
    // renamed, so that a reader never sees half of it. A newer content for the same name
    // replaces one not written yet.
    void ReplaceFile(const QString &name, std::function<QByteArray()> content);
    // The file `name` gets the time of now as its modification time (made empty when missing).
    void Touch(const QString &name);
    // Everything from now on goes into `folder` (what was written stays where it is).
    void MoveTo(const QString &folder);
    // What a day's file holds: plays that started (whatever their end), the failed ones among
    // them, and missed runs.
    struct TDayCounts
    {
        int Plays = 0;
        int Failures = 0;
        int Missed = 0;
        void Add(TPlayEnd end);
        bool operator==(const TDayCounts &) const = default;
    };
    // A day's counts as written so far (today's from the start; another day's once a line went
    // into it), as a function that may be called on any thread, the writer's included (from a
    // file's content as it is made, after the lines queued before it are written), and that
    // stays valid after the writer is gone.
    std::function<TDayCounts(const QDate &)> CountsReader() const;
    // Until everything queued is written, or `msecs` have passed: true when it was.
    bool Flush(int msecs);

    QString Folder() const;

signals:
    // The log cannot be written (once until it can again), for the status bar and the log.
    void Problem(const QString &message);

private:
    struct TShared;
    void TellProblems();

    // With the writing thread, which may outlive the writer when a write never returns.
    std::shared_ptr<TShared> FShared;
    QTimer FProblems;
};
