/*
 * Follows the show's signals and turns them into play log records. A starting clip opens the
 * current play and hands it to the writer, its first frame adds the timings, and whatever ends it
 * goes through Finish, which appends the finished record and lets the current play go. Scheduled
 * runs that never played take a second path: seconds given up by the sequencer, passed while
 * stopped or gone before the first start all end in LogMissed. The stopped spans hang on
 * FLookedAt, set when the show stops and moved on by each look.
 */
#include "schedule/PlayRecorder.h"

#include "base/DayTime.h"
#include "schedule/ReportWriter.h"
#include "schedule/Show.h"

#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>

namespace {

// The moment the second of `day` stands for, in local time.
QDateTime PlannedMoment(const QDateTime &near, int second)
{
    // The second is first put on the date of `near`, then moved by a day when that lands over half
    // a day away. Second 86390 (23:59:50) seen from 00:00:05 lands 86385 s ahead, so it moves to
    // the day before and the run is 15 s late.
    QDateTime planned(near.date(), QTime::fromMSecsSinceStartOfDay(second * 1000), near.timeZone());
    // A run planned just before midnight and shown just after it belongs to the day before.
    if (planned.msecsTo(near) < -DayTime::MSecsPerDay / 2)
        planned = planned.addDays(-1);
    else if (planned.msecsTo(near) > DayTime::MSecsPerDay / 2)
        planned = planned.addDays(1);
    return planned;
}

QDateTime MomentOf(const QDate &day, int second, const QTimeZone &zone)
{
    return QDateTime(day, QTime::fromMSecsSinceStartOfDay(second * 1000), zone);
}

} // namespace

// The show and the writer are kept by reference, so both must outlive the recorder's use of them.
TPlayRecorder::TPlayRecorder(TShow &show, TReportWriter &writer, std::function<QDateTime()> now)
    : FShow(show)
    , FWriter(writer)
    , FNow(now ? std::move(now) : [] { return QDateTime::currentDateTime(); })
{
    connect(&show, &TShow::ClipStarting, this, &TPlayRecorder::Starting);
    connect(&show, &TShow::ClipRefused, this, [this](const QString &message) {
        Finish(TPlayEnd::Failed, message);
    });
    connect(&show, &TShow::ClipFirstFrame, this, &TPlayRecorder::FirstFrame);
    connect(&show, &TShow::ClipEnded, this, [this](int shownMSecs) {
        // An end without a first frame, or at once after it, is a start that failed, as the
        // sequencer counts it.
        if (FCurrent && FCurrent->Frame && shownMSecs >= TSequencer::ShortestPlayMSecs(0))
            Finish(TPlayEnd::Completed);
        else if (FCurrent)
            Finish(TPlayEnd::Failed, TSequencer::CutShortText(FCurrent->Record.File));
    });
    connect(&show, &TShow::ClipFailed, this, [this](const QString &message) {
        Finish(TPlayEnd::Failed, message);
    });
    connect(&show, &TShow::ClipStopped, this, [this] { Finish(TPlayEnd::Stopped); });
    connect(&show, &TShow::RunMissed, this, &TPlayRecorder::Missed);
    connect(&show.Sequencer(), &TSequencer::StateChanged, this, &TPlayRecorder::ShowStateChanged);
    connect(&show.Ticker(), &TClockTicker::Tick, this, [this] {
        if (FEverPlayed && !FShow.Sequencer().Playing())
            LookWhileStopped(FNow());
    });
}

void TPlayRecorder::ShowStateChanged()
{
    // StateChanged may come without playing having changed; only a real change of it counts here,
    // or a stopped span would be begun anew or looked through twice.
    const bool playing = FShow.Sequencer().Playing();
    if (playing == FWasPlaying)
        return;
    FWasPlaying = playing;
    const QDateTime now = FNow();
    if (!playing) {
        // The stopped time begins here; the runs up to now were the sequencer's to play or give
        // up.
        FLookedAt = now;
        return;
    }
    // Started: the alarm is armed for the seconds after this one, so the runs up to this
    // second are the stopped time's.
    if (FEverPlayed)
        LookWhileStopped(now);
    else
        BackFill(now);
    FEverPlayed = true;
}

void TPlayRecorder::LookWhileStopped(const QDateTime &now)
{
    // With no earlier look, or with the clock set back, there is no span to search: only the mark
    // moves, and the next look counts from there.
    if (!FLookedAt.isValid() || now <= FLookedAt) {
        FLookedAt = now;
        return;
    }
    // Over a day stopped, the day before the last is not told.
    const QDateTime since = std::max(FLookedAt, now.addDays(-1).addMSecs(1));
    // Only times of day are handed over, so a whole day could not be told from no time at all. The
    // limit above keeps the span a millisecond short of it: at 10:00:00.000 it begins at
    // 10:00:00.001 the day before.
    const std::vector<int> seconds = SecondsPassedBetween(FShow.Schedule().Rows(),
                                                          since.time().msecsSinceStartOfDay(),
                                                          now.time().msecsSinceStartOfDay());
    for (const int second : seconds) {
        // A second later than now can only be yesterday's: looking at 00:00:03 after 23:59:58, the
        // run of 23:59:59 is put on the day before.
        QDateTime planned = MomentOf(now.date(), second, now.timeZone());
        if (planned > now)
            planned = planned.addDays(-1);
        LogMissed(planned, second, QStringLiteral("не показан: показ был остановлен"));
    }
    FLookedAt = now;
}

void TPlayRecorder::BackFill(const QDateTime &now)
{
    const int nowSecond = now.time().msecsSinceStartOfDay() / 1000;
    // The play on screen gets its line only when it ends, so the writer could not yet tell that
    // its run has one; without this it would be logged as missed too. -1, or a loop play's
    // negative second, matches no row.
    const int playing = FCurrent ? FCurrent->Record.PlannedSecond : -1;
    std::vector<int> seconds;
    for (const TScheduleRow &run : FShow.Schedule().Rows()) {
        const int second = DayTime::TimeOfDaySeconds(run.FromTime);
        if (!run.IsGap() && second <= nowSecond && second != playing)
            seconds.push_back(second);
    }
    std::sort(seconds.begin(), seconds.end());
    // Rows that share a second make one missed line; unique needs them sorted.
    seconds.erase(std::unique(seconds.begin(), seconds.end()), seconds.end());
    for (const int second : seconds)
        LogMissed(MomentOf(now.date(), second, now.timeZone()),
                  second,
                  QStringLiteral("не показан: программа не работала или показ был остановлен"));
}

void TPlayRecorder::Starting(const QString &fileName, const QString &caption, int plannedSecond)
{
    // The clip on screen is cut by the next one.
    Finish(TPlayEnd::Interrupted);
    const QDateTime now = FNow();
    TCurrent current;
    current.Started = now;
    TPlayRecord &r = current.Record;
    r.StartedUtc = now.toUTC();
    r.UtcOffsetSecs = now.offsetFromUtc();
    r.Kind = plannedSecond >= 0 ? TPlayKind::Scheduled : TPlayKind::Loop;
    r.PlannedSecond = plannedSecond;
    r.Caption = caption;
    r.File = fileName;
    const QFileInfo file(fileName);
    // For a file that is not there, size and time stay unset.
    if (file.exists()) {
        r.Size = file.size();
        r.MTimeUtc = file.lastModified().toUTC();
    }
    r.End = TPlayEnd::Playing;
    FCurrent = current;
    FWriter.SetPlaying(r);
    emit Changed();
}

void TPlayRecorder::FirstFrame()
{
    // Only the first frame of a play counts; a repeated signal would shift its lateness and time
    // on screen.
    if (!FCurrent || FCurrent->Frame)
        return;
    const QDateTime now = FNow();
    FCurrent->Frame = now;
    TPlayRecord &r = FCurrent->Record;
    r.FirstFrameMSecs = FCurrent->Started.msecsTo(now);
    if (r.PlannedSecond >= 0)
        r.LateMSecs = PlannedMoment(now, r.PlannedSecond).msecsTo(now);
    // Handed over again so that the record a kill leaves behind has the first frame's timings.
    FWriter.SetPlaying(r);
    emit Changed();
}

// Does nothing without a current play, so a second ending signal for the same play adds no line.
// The day is that of the start: a play from 23:59:50 to 00:01:00 goes to the earlier day.
void TPlayRecorder::Finish(TPlayEnd end, const QString &error)
{
    if (!FCurrent)
        return;
    TCurrent current = std::move(*FCurrent);
    // Let go before Changed is emitted, so that a slot asking OnScreen finds no play.
    FCurrent.reset();
    TPlayRecord &r = current.Record;
    r.End = end;
    r.Error = error;
    // Without a first frame the time on screen stays unset, which differs from zero.
    if (current.Frame)
        r.PlayedMSecs = current.Frame->msecsTo(FNow());
    // The line first, then the play on screen let go: a kill between them finds both, and the
    // writer's recovery sees that the play is in its day already.
    FWriter.Append(r, current.Started.date());
    FWriter.SetPlaying(std::nullopt);
    emit Changed();
}

void TPlayRecorder::Missed(int second)
{
    LogMissed(PlannedMoment(FNow(), second),
              second,
              QStringLiteral("не показан в свое время: программа была занята или часы "
                             "переведены вперед"));
}

void TPlayRecorder::LogMissed(const QDateTime &planned, int second, const QString &reason)
{
    TPlayRecord r;
    // A missed run never started, so its planned moment stands in as the start and also picks the
    // day file.
    r.StartedUtc = planned.toUTC();
    r.UtcOffsetSecs = planned.offsetFromUtc();
    r.Kind = TPlayKind::Scheduled;
    r.PlannedSecond = second;
    r.End = TPlayEnd::Missed;
    r.Error = reason;
    // The first row at this second that is no gap names the clip; when none matches, caption and
    // file stay empty.
    for (const TScheduleRow &run : FShow.Schedule().Rows()) {
        if (!run.IsGap() && DayTime::TimeOfDaySeconds(run.FromTime) == second) {
            r.Caption = run.Caption;
            r.File = run.FileName;
            break;
        }
    }
    FWriter.AppendMissed(r, planned.date());
    emit Changed();
}

std::optional<TPlayRecord> TPlayRecorder::OnScreen() const
{
    return FCurrent ? std::optional(FCurrent->Record) : std::nullopt;
}

std::optional<QDateTime> TPlayRecorder::OnScreenSince() const
{
    // Empty both when nothing is on screen and when the clip there has not shown its first frame
    // yet.
    return FCurrent ? FCurrent->Frame : std::nullopt;
}

void TPlayRecorder::Close()
{
    Finish(TPlayEnd::Closed);
}
