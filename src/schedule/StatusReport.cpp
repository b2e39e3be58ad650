/*
 * Turns the state of the running show into a JSON status file and keeps a heartbeat file fresh
 * beside it. Signals from the show, its sequencer and the play recorder lead to ShowChanged, which
 * updates the state word and arms a zero-delay timer; that timer, the periodic timer, Close and
 * direct calls all end in WriteNow. There, Status() takes a snapshot on the calling thread, and a
 * job handed to the report writer adds the slow lookups and formats the text. The snapshot travels
 * by value, so the job holds no pointer back to the reporter.
 */
#include "schedule/StatusReport.h"

#include "base/DayTime.h"
#include "schedule/PlayRecorder.h"
#include "schedule/Show.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

namespace {

// An invalid time becomes JSON null instead of an empty string, so a reader can tell "no time"
// from a time.
QJsonValue Utc(const QDateTime &time)
{
    return time.isValid() ? QJsonValue(time.toUTC().toString(Qt::ISODateWithMs)) : QJsonValue();
}

QJsonValue OrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// Takes seconds since midnight: 3661 gives "01:01:01". A value outside one day, such as 86400,
// makes an invalid QTime and so an empty text.
QString SecondText(int second)
{
    return QTime::fromMSecsSinceStartOfDay(second * 1000).toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

namespace StatusReport {

// Keys are written even when there is nothing to tell; their value is then null, so a reader can
// rely on the same set of top-level names. QJsonObject sorts its keys, so the order of the
// assignments does not show in the file.
QByteArray Json(const TShowStatus &s)
{
    QJsonObject root;
    root[u"version"] = s.Version;
    root[u"started_utc"] = Utc(s.StartedUtc);
    root[u"written_utc"] = Utc(s.WrittenUtc);
    // The file name decides for the whole group: with no name, the modification time is not
    // written either.
    root[u"playlist"] = s.PlayListFile.isEmpty()
                                ? QJsonValue()
                                : QJsonObject{{"file", s.PlayListFile},
                                              {"modified_utc", Utc(s.PlayListModifiedUtc)}};
    root[u"show"] = QJsonObject{{"state", s.State},
                                {"since_utc", Utc(s.StateSinceUtc)},
                                {"reason", OrNull(s.StateReason)}};
    // Planned second 0 is midnight and is written as "00:00:00"; only a negative one means that no
    // time was planned. The position is null until the picture has a start time.
    if (s.OnScreen) {
        const TPlayRecord &r = *s.OnScreen;
        root[u"on_screen"] = QJsonObject{
                {"caption", r.Caption},
                {"file", r.File},
                {"kind", r.Kind == TPlayKind::Scheduled ? "scheduled" : "loop"},
                {"planned", r.PlannedSecond >= 0 ? QJsonValue(SecondText(r.PlannedSecond))
                                                 : QJsonValue()},
                {"started_utc", Utc(r.StartedUtc)},
                {"position_ms", s.PositionMSecs ? QJsonValue(double(*s.PositionMSecs))
                                                : QJsonValue()},
        };
    } else {
        root[u"on_screen"] = QJsonValue();
    }
    // NextTime is the mark of a known run, so whoever fills the caption and file must fill the
    // time too.
    root[u"next_run"] = s.NextTime.isEmpty() ? QJsonValue()
                                             : QJsonObject{{"caption", s.NextCaption},
                                                           {"file", s.NextFile},
                                                           {"time", s.NextTime}};
    root[u"last_problem"] = s.LastProblem.isEmpty()
                                    ? QJsonValue()
                                    : QJsonObject{{"text", s.LastProblem},
                                                  {"time_utc", Utc(s.LastProblemUtc)}};
    root[u"today"] = QJsonObject{{"date", s.Today.toString(Qt::ISODate)},
                                 {"plays", s.Counts.Plays},
                                 {"failures", s.Counts.Failures},
                                 {"missed", s.Counts.Missed}};
    root[u"video"] = QJsonObject{{"screen", OrNull(s.VideoScreen)},
                                 {"x", s.VideoGeometry.x()},
                                 {"y", s.VideoGeometry.y()},
                                 {"width", s.VideoGeometry.width()},
                                 {"height", s.VideoGeometry.height()},
                                 {"visible", s.VideoVisible}};
    // JSON numbers are kept as doubles here, which hold whole numbers exactly up to 2^53, far
    // above a real memory size.
    root[u"resident_bytes"] = s.ResidentBytes >= 0 ? QJsonValue(double(s.ResidentBytes))
                                                   : QJsonValue();
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// The second field of statm is the resident size in pages, so it is multiplied by the page size:
// with "5000 1200 ..." and 4096-byte pages the result is 4915200. A short line or a field that is
// not a number leaves `ok` false and gives -1.
qint64 ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readLine().split(' ');
    bool ok = false;
    const qint64 pages = fields.size() > 1 ? fields[1].toLongLong(&ok) : 0;
    return ok ? pages * ::sysconf(_SC_PAGESIZE) : -1;
}

} // namespace StatusReport

TStatusReporter::TStatusReporter(TShow &show,
                                 TPlayRecorder &recorder,
                                 TReportWriter &writer,
                                 TOptions options)
    : FShow(show)
    , FRecorder(recorder)
    , FWriter(writer)
    , FOptions(std::move(options))
{
    // The clock must be set before anything below, since FStarted and FollowState both call it.
    if (!FOptions.Now)
        FOptions.Now = [] { return QDateTime::currentDateTime(); };
    FStarted = FOptions.Now();
    // Sets the first state and its time before the first write; FState is empty until then.
    FollowState();
    connect(&show.Sequencer(), &TSequencer::StateChanged, this, &TStatusReporter::ShowChanged);
    // The reason is stored before ShowChanged. The write itself waits for the event loop, so it
    // finds the reason even if StateChanged came first in the same turn.
    connect(&show.Sequencer(), &TSequencer::Stopped, this, [this](TSequencer::TStopReason reason) {
        FStopReason = reason == TSequencer::TStopReason::NoConstantList
                              ? TSequencer::NoConstantListText()
                              : QStringLiteral("показ остановлен");
        ShowChanged();
    });
    // The message is kept even while the state is still "playing", so that it can explain a
    // "waiting" that follows.
    connect(&show, &TShow::PlaybackFailed, this, [this](const QString &message) {
        FWaitReason = message;
        ShowChanged();
    });
    connect(&recorder, &TPlayRecorder::Changed, this, &TStatusReporter::ShowChanged);

    // A single shot with zero delay fires once the event loop gets its turn, so several signals in
    // a row end in one write.
    FSoon.setSingleShot(true);
    FSoon.setInterval(0);
    connect(&FSoon, &QTimer::timeout, this, &TStatusReporter::WriteNow);
    FStatusTimer.setInterval(FOptions.StatusMSecs);
    connect(&FStatusTimer, &QTimer::timeout, this, &TStatusReporter::WriteNow);
    FStatusTimer.start();
    FHeartbeat.setInterval(FOptions.HeartbeatMSecs);
    connect(&FHeartbeat, &QTimer::timeout, this, [this] { FWriter.Touch(HeartbeatFileName()); });
    FHeartbeat.start();
    // Both files are brought up to date at once, without waiting for the first timer periods to
    // pass.
    FWriter.Touch(HeartbeatFileName());
    WriteNow();
}

// Only the latest problem is kept, with its time, and it stays in the report until another one
// replaces it.
void TStatusReporter::NoteProblem(const QString &text)
{
    FLastProblem = text;
    FLastProblemAt = FOptions.Now();
    ShowChanged();
}

void TStatusReporter::ShowChanged()
{
    FollowState();
    FSoon.start();
}

// Playing() is asked first, so a show that is not playing counts as stopped whatever Waiting()
// says. The start time moves only when the word changes: going from one clip to the next within
// "playing" keeps it.
void TStatusReporter::FollowState()
{
    const TSequencer &sequencer = FShow.Sequencer();
    const QString state = !sequencer.Playing() ? QStringLiteral("stopped")
                          : sequencer.Waiting() ? QStringLiteral("waiting")
                                                : QStringLiteral("playing");
    if (state == FState)
        return;
    FState = state;
    FStateSince = FOptions.Now();
    // An old failure must not explain a later wait, so it is dropped when playing begins again.
    if (state == QLatin1String("playing"))
        FWaitReason.clear();
}

TShowStatus TStatusReporter::Status() const
{
    // The clock is read once, so the write time, the play position and the day all agree. The day
    // is the clock's own date, not the UTC one: at 01:30 local time in UTC+3 the report says 22:30
    // of the day before in "written_utc" but the new date in "today".
    const QDateTime now = FOptions.Now();
    TShowStatus s;
    s.Version = FOptions.Version;
    s.StartedUtc = FStarted;
    s.WrittenUtc = now;
    if (FOptions.PlayListFile)
        s.PlayListFile = FOptions.PlayListFile();
    s.State = FState;
    s.StateSinceUtc = FStateSince;
    // Closing outranks a stored stop reason, and an empty reason means that no stop has been
    // reported yet.
    if (FState == QLatin1String("stopped"))
        s.StateReason = FClosed                 ? QStringLiteral("программа закрыта")
                        : FStopReason.isEmpty() ? QStringLiteral("показ не начат")
                                                : FStopReason;
    else if (FState == QLatin1String("waiting"))
        s.StateReason = FWaitReason.isEmpty() ? TSequencer::NothingPlaysText() : FWaitReason;
    s.OnScreen = FRecorder.OnScreen();
    if (const std::optional<QDateTime> since = FRecorder.OnScreenSince())
        s.PositionMSecs = since->msecsTo(now);
    const TSequencer &sequencer = FShow.Sequencer();
    const TShow &show = FShow;
    // The alarm gives only a schedule ID. If no row has that ID any more, the row is negative, the
    // next-run fields stay empty and the report says null.
    if (sequencer.Playing() && FShow.Clock().AlarmEnabled()) {
        const int row = show.Schedule().RowOfScheduleID(FShow.Scheduler().AlarmScheduleID());
        if (row >= 0) {
            const TScheduleRow &run = show.Schedule().At(row);
            s.NextCaption = run.Caption;
            s.NextFile = run.FileName;
            s.NextTime = SecondText(DayTime::TimeOfDaySeconds(run.FromTime));
        }
    }
    s.LastProblem = FLastProblem;
    s.LastProblemUtc = FLastProblemAt;
    s.Today = now.date();
    if (FOptions.VideoPlace) {
        const TVideoPlace place = FOptions.VideoPlace();
        s.VideoScreen = place.Screen;
        s.VideoGeometry = place.Geometry;
        s.VideoVisible = place.Visible;
    }
    return s;
}

// FollowState still asks the sequencer, so the closing reason appears only if the show has already
// stopped when this is called.
void TStatusReporter::Close()
{
    FClosed = true;
    FollowState();
    WriteNow();
}

void TStatusReporter::WriteNow()
{
    // This write covers the change that armed FSoon, so the pending one is cancelled. Restarting
    // the status timer counts its period from this write, not from the last tick.
    FSoon.stop();
    FStatusTimer.start();
    // Status() and CountsReader() run here, on the calling thread, while the capture is built; the
    // body runs later on the copies. It is `mutable` because it fills in the fields still missing
    // from its own copy.
    FWriter.ReplaceFile(StatusFileName(),
                        [status = Status(), counts = FWriter.CountsReader()]() mutable {
        // Looked up here, on the writer's thread: a playlist on a share that does not answer
        // holds up only the report.
        if (!status.PlayListFile.isEmpty())
            status.PlayListModifiedUtc = QFileInfo(status.PlayListFile).lastModified().toUTC();
        status.ResidentBytes = StatusReport::ResidentBytes();
        // The plays that ended before this change are written by now.
        status.Counts = counts(status.Today);
        return StatusReport::Json(status);
    });
}
