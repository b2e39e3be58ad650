#include "CoreEventLoop.h"
#include "FakeGraph.h"
#include "FakeProbe.h"
#include "FakeTime.h"
#include "QtPrinters.h"
#include "playlist/PlayList.h"
#include "playlist/PlayListFormat.h"
#include "schedule/PlayLogWriter.h"
#include "schedule/PlayRecorder.h"
#include "schedule/Show.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The show on the fake engine and time of day, its plays recorded into a log in the test's
// folder; the local time is the fake time of day on one date, at +03:00.
class PlayRecorderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        TPlayList playList;
        for (const char *name : {"red", "green", "news"}) {
            QFile(Dir.filePath(QString(name) + ".avi")).open(QIODevice::WriteOnly);
            TClip &clip = playList.Clips.emplace_back();
            clip.Active = true;
            clip.Caption = name;
            clip.FileName = Dir.filePath(QString(name) + ".avi");
            clip.Duration = 30.0 / 86400;
            if (QByteArray(name) == "news") {
                clip.Schedule = true;
                clip.FirstRun = Hms(10, 0, 5) / 86400000.0;
                clip.RepCount = 3;
                clip.Interval = 1;
            }
        }
        const QString list = Dir.filePath("show.apl");
        ASSERT_TRUE(SavePlayListFile(list, playList).Ok());
        ASSERT_TRUE(Show.Load(list));
    }

    QDateTime Now() const
    {
        return QDateTime(
                Day, QTime::fromMSecsSinceStartOfDay(Time.TimeOfDayMSecs()), QTimeZone(3 * 3600));
    }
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

    TCoreTestApp App;
    QTemporaryDir Dir;
    const QDate Day{2026, 12, 14};
    TFakeGraph Graph;
    TFakeProbe Probe;
    TFakeTime Time{Hms(10, 0, 0)};
    TShow Show{Graph, Probe, Time};
    TPlayLogWriter Writer{Dir.filePath("report"), 90};
    TPlayRecorder Recorder{Show, Writer, [this] {
                               return Now();
                           }};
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

} // namespace
