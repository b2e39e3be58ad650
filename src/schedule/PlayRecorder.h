#pragma once

#include "schedule/PlayLog.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

class TReportWriter;
class TShow;

// Turns the show's plays into the play log's records: each play from its start to its end,
// with its lateness against its planned second, its time to the first frame and on screen, and
// the file it played as it was then; and a record for each scheduled run missed. The play on
// screen is handed to the writer as it starts, so a kill loses only its end.
//
// Once the show has played in this run, every scheduled run of the day is accounted for: one
// the sequencer gives up while it plays, one whose second passes while the show is stopped,
// and, at the first start of the show, those of the day that went by before (the program was
// not running, or the show was stopped) get a "missed" line, unless the day's file has a line
// for that second already.
class TPlayRecorder final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPlayRecorder)
public:
    // `now`: the local time with its offset from UTC; the system clock when empty.
    TPlayRecorder(TShow &show, TReportWriter &writer, std::function<QDateTime()> now = {});

    // The program ends: the play on screen ends as "closed".
    void Close();

    // The play on screen (its end "playing"), and when its first frame was drawn.
    std::optional<TPlayRecord> OnScreen() const;
    std::optional<QDateTime> OnScreenSince() const;

signals:
    // A play started, showed its first frame or ended, or a run was missed.
    void Changed();

private:
    struct TCurrent
    {
        TPlayRecord Record;
        QDateTime Started;
        std::optional<QDateTime> Frame;
    };
    void Starting(const QString &fileName, const QString &caption, int plannedSecond);
    void FirstFrame();
    void Finish(TPlayEnd end, const QString &error = {});
    // The sequencer gave up a run while it played.
    void Missed(int second);
    void ShowStateChanged();
    // The runs whose second came since the last look, when the show does not play.
    void LookWhileStopped(const QDateTime &now);
    // The runs of today up to now, at the show's first start in this run.
    void BackFill(const QDateTime &now);
    void LogMissed(const QDateTime &planned, int second, const QString &reason);

    TShow &FShow;
    TReportWriter &FWriter;
    std::function<QDateTime()> FNow;
    std::optional<TCurrent> FCurrent;
    bool FEverPlayed = false;
    bool FWasPlaying = false;
    // When runs passing while the show is stopped were last looked for.
    QDateTime FLookedAt;
};
