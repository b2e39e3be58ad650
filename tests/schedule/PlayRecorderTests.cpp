#include "QtPrinters.h"
#include "RecordedShow.h"

#include <QHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class PlayRecorderTest : public TRecordedShowTest
{
protected:
    void Advance(int msecs)
    {
        Time.Advance(msecs);
        Show.Clock().CheckAlarm();
        Graph.Deliver();
    }
    std::vector<TPlayRecord> Records()
    {
        EXPECT_TRUE(Writer.Flush(5000));
        QFile file(Dir.filePath("report/" + PlayLog::FileName(Day)));
        return file.open(QIODevice::ReadOnly) ? PlayLog::ParseText(file.readAll())
                                              : std::vector<TPlayRecord>{};
    }
    QStringList Summary()
    {
        QStringList lines;
        for (const TPlayRecord &r : Records()) {
            lines << QStringLiteral("%1 %2 %3 planned=%4 late=%5 frame=%6 played=%7")
                             .arg(r.Caption,
                                  PlayLog::EndText(r.End),
                                  r.Kind == TPlayKind::Scheduled ? "scheduled" : "loop")
                             .arg(r.PlannedSecond)
                             .arg(r.LateMSecs ? QString::number(*r.LateMSecs) : "-")
                             .arg(r.FirstFrameMSecs ? QString::number(*r.FirstFrameMSecs) : "-")
                             .arg(r.PlayedMSecs ? QString::number(*r.PlayedMSecs) : "-");
        }
        return lines;
    }
};

TEST_F(PlayRecorderTest, EachEndOfAPlayIsItsOwnLine)
{
    Show.Play();
    Advance(40); // the first frame 40 ms after the start
    Advance(4000);
    Graph.End();
    Graph.Deliver();
    ASSERT_EQ(Graph.Current, "green");
    // The scheduled run at 10:00:05 interrupts green, and shows its frame 3 ms late.
    Time.Set(Hms(10, 0, 5));
    Show.Clock().CheckAlarm();
    Advance(3);
    Advance(30000);
    Graph.End(); // news ends; green starts again
    Graph.Deliver();
    Show.Stop();
    // Started again at once; the clock steps over the runs at 10:01:05 and 10:02:05.
    Show.Play();
    Graph.Deliver();
    Time.Set(Hms(10, 3, 30));
    Show.Clock().CheckAlarm();
    Graph.Broken << "green";
    Graph.End(); // red ends; green fails to start; red again
    Graph.Deliver();
    Recorder.Close();

    EXPECT_EQ(Summary(),
              QStringList({"red completed loop planned=-1 late=- frame=40 played=4000",
                           "green interrupted loop planned=-1 late=- frame=0 played=960",
                           "news completed scheduled planned=36005 late=3 frame=3 played=30000",
                           "green stopped loop planned=-1 late=- frame=0 played=0",
                           "news missed scheduled planned=36065 late=- frame=- played=-",
                           "news missed scheduled planned=36125 late=- frame=- played=-",
                           "red completed loop planned=-1 late=- frame=0 played=174997",
                           "green failed loop planned=-1 late=- frame=- played=-",
                           "red closed loop planned=-1 late=- frame=0 played=0"}))
            << Summary().join('\n').toStdString();
    const std::vector<TPlayRecord> records = Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].StartedUtc, QDateTime(Day, QTime(7, 0, 0), QTimeZone::utc()));
    EXPECT_EQ(records[0].UtcOffsetSecs, 3 * 3600);
    EXPECT_EQ(records[0].File, Dir.filePath("red.avi"));
    EXPECT_EQ(records[0].Size, 0);
    EXPECT_TRUE(records[0].MTimeUtc.isValid());
    EXPECT_EQ(records[7].Error, "cannot play green");
    EXPECT_FALSE(QFile::exists(Dir.filePath("report/playing.csv")));
}

// Two days of a show on the fake engine and a fake clock that carries the date across
// midnight: every scheduled run of each day ends up in that day's file exactly once, whatever
// became of it: played, failed, given up in a stall, passed while the show was stopped, or gone
// by before the program started.
class PlayRecorderWalk : public ::testing::Test
{
protected:
    static constexpr qint64 Day = DayTime::MSecsPerDay;

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        TPlayList playList;
        auto add = [&](const char *name, int lengthSecs) -> TClip & {
            QFile(Dir.filePath(QString(name) + ".avi")).open(QIODevice::WriteOnly);
            TClip &clip = playList.Clips.emplace_back();
            clip.Active = true;
            clip.Caption = name;
            clip.FileName = Dir.filePath(QString(name) + ".avi");
            clip.Duration = lengthSecs / 86400.0;
            Lengths[name] = lengthSecs * 1000;
            return clip;
        };
        add("red", 60);
        add("green", 60);
        auto schedule = [](TClip &clip, int first, int count, int interval) {
            clip.Schedule = true;
            clip.FirstRun = first / 86400000.0;
            clip.RepCount = count;
            clip.Interval = interval;
        };
        schedule(add("news", 30), Hms(0, 0, 30), 205, 7); // to 23:48:30
        schedule(add("midnight", 10), Hms(0, 0, 0), 1, 0);
        schedule(add("last", 20), Hms(23, 59, 59), 1, 0);
        const QString list = Dir.filePath("show.apl");
        ASSERT_TRUE(SavePlayListFile(list, playList).Ok());
        ASSERT_TRUE(Show.Load(list));
        for (const TScheduleRow &run : Show.Schedule().Rows())
            if (!run.IsGap())
                Planned.push_back(DayTime::TimeOfDaySeconds(run.FromTime));
        std::sort(Planned.begin(), Planned.end());
    }

    QDateTime Now() const
    {
        return QDateTime(FirstDay.addDays(Abs / Day),
                         QTime::fromMSecsSinceStartOfDay(int(Abs % Day)),
                         QTimeZone(3 * 3600));
    }
    void Jump(qint64 msecs)
    {
        Abs += msecs;
        Time.Set(int(Abs % Day));
    }
    // The show's time passes in quarter seconds: the ticker looks, the engine delivers, and a
    // clip that has played its length ends.
    void Walk(qint64 msecs)
    {
        for (const qint64 end = Abs + msecs; Abs < end;) {
            Jump(250);
            Show.Ticker().RegularCheck();
            Graph.Deliver();
            if (Graph.Current != Showing) {
                Showing = Graph.Current;
                ShowingSince = Abs;
            }
            if (!Showing.isEmpty() && Abs - ShowingSince >= Lengths.value(Showing)) {
                Graph.End();
                Showing = Graph.Current;
                ShowingSince = Abs;
            }
        }
    }
    void WalkTo(int day, int msecsOfDay) { Walk(day * Day + msecsOfDay - Abs); }
    std::vector<TPlayRecord> Records(int day)
    {
        EXPECT_TRUE(Writer.Flush(5000));
        QFile file(Dir.filePath("report/" + PlayLog::FileName(FirstDay.addDays(day))));
        return file.open(QIODevice::ReadOnly) ? PlayLog::ParseText(file.readAll())
                                              : std::vector<TPlayRecord>{};
    }

    TCoreTestApp App;
    QTemporaryDir Dir;
    const QDate FirstDay{2027, 3, 1};
    qint64 Abs = Hms(9, 0, 0);
    TFakeGraph Graph;
    TFakeProbe Probe;
    TFakeTime Time{Hms(9, 0, 0)};
    TShow Show{Graph, Probe, Time};
    TReportWriter Writer{Dir.filePath("report"), 0};
    TPlayRecorder Recorder{Show, Writer, [this] {
                               return Now();
                           }};
    QHash<QString, int> Lengths;
    std::vector<int> Planned;
    QString Showing;
    qint64 ShowingSince = 0;
};

TEST_F(PlayRecorderWalk, EveryPlannedRunOfEachDayIsInItsFileOnce)
{
    // A run recorded before a restart at 09:00 (a play of the previous run of the program).
    {
        TPlayRecord earlier;
        earlier.StartedUtc = QDateTime(FirstDay, QTime(8, 17, 30), QTimeZone(3 * 3600)).toUTC();
        earlier.UtcOffsetSecs = 3 * 3600;
        earlier.Kind = TPlayKind::Scheduled;
        earlier.PlannedSecond = Hms(8, 17, 30) / 1000;
        earlier.Caption = "news";
        earlier.End = TPlayEnd::Completed;
        Writer.Append(earlier, FirstDay);
    }
    ASSERT_EQ(Show.Play().Outcome, TSequencer::TPlayOutcome::Started);
    WalkTo(0, Hms(12, 0, 0));
    Jump(20 * 60000); // a stall of 20 minutes
    WalkTo(0, Hms(15, 0, 0));
    Show.Stop();
    WalkTo(0, Hms(15, 30, 0)); // stopped, the clock going
    Show.Play();
    WalkTo(0, Hms(18, 0, 0));
    Show.Stop();
    Jump(3600000); // stopped, and nothing looked for an hour
    Show.Play();
    WalkTo(1, Hms(3, 0, 0));
    Graph.Broken << "news";
    WalkTo(1, Hms(3, 15, 0));
    Graph.Broken.clear();
    WalkTo(2, Hms(0, 0, 5));
    Recorder.Close();

    for (int day : {0, 1}) {
        std::vector<int> seconds;
        QHash<QString, int> reasons;
        for (const TPlayRecord &r : Records(day)) {
            if (r.Kind != TPlayKind::Scheduled)
                continue;
            seconds.push_back(r.PlannedSecond);
            if (r.End == TPlayEnd::Missed) {
                ++reasons[r.Error];
            } else if (r.End == TPlayEnd::Completed) {
                EXPECT_EQ(r.LateMSecs.value_or(-1) / 1000, 0) << r.PlannedSecond;
            }
        }
        std::sort(seconds.begin(), seconds.end());
        EXPECT_EQ(seconds, Planned) << "day " << day;
        if (day == 0) {
            // Before the start: 00:00:00 and the 78 news from 00:00:30 to 08:59:30, but for the
            // run at 08:17:30 that the earlier run of the program played.
            EXPECT_EQ(reasons.value("не показан: программа не работала или показ был "
                                    "остановлен"),
                      1 + 78 - 1);
            // The stall 12:00-12:20 gave up 12:01:30 .. 12:15:30; the stopped half hour and
            // hour passed 15:03:30 .. 15:24:30 and 18:05:30 .. 18:54:30.
            EXPECT_EQ(reasons.value("не показан в свое время: программа была занята или "
                                    "часы переведены вперед"),
                      3);
            EXPECT_EQ(reasons.value("не показан: показ был остановлен"), 4 + 8);
        } else {
            EXPECT_EQ(reasons.size(), 0);
        }
    }
    int failed = 0;
    for (const TPlayRecord &r : Records(1))
        failed += r.End == TPlayEnd::Failed && r.Caption == "news";
    EXPECT_EQ(failed, 2); // 03:02:30 and 03:09:30
}

} // namespace
