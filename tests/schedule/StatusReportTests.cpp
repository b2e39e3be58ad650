/*
 * Runs a recorded show through scripted times and compares the JSON status that a TStatusReporter
 * writes with what the show was doing at that moment. A test moves the fixture's clock and graph,
 * then calls Status(), which turns the event loop, flushes the writer and parses the file from
 * disk. Two further tests look at the files themselves: one parses the status on a second thread
 * while it is being rewritten, the other compares the heartbeat's modification time with the real
 * clock.
 */
#include "QtPrinters.h"
#include "RecordedShow.h"
#include "schedule/StatusReport.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// toObject() gives an empty object when the part is null or absent, so a field can be asked for
// without checking the part first.
QJsonValue At(const QJsonObject &object, const char *part, const char *field)
{
    return object[QLatin1String(part)].toObject()[QLatin1String(field)];
}

// The recorded show, its status written into the report folder.
class StatusReportTest : public TRecordedShowTest
{
protected:
    // The callbacks capture the fixture and read it when the reporter calls them, not when the
    // options are built, so a reporter made from them must not outlive the fixture.
    TStatusReporter::TOptions Options()
    {
        TStatusReporter::TOptions options;
        options.Version = "1.2.3";
        options.PlayListFile = [this] { return List; };
        options.VideoPlace = [] {
            return TStatusReporter::TVideoPlace{"HDMI-1", QRect(10, 20, 640, 360), true};
        };
        options.Now = [this] { return Now(); };
        return options;
    }
    // The status as a reader finds it once what was asked is written.
    QJsonObject Status()
    {
        TurnEventsUntil([] { return false; }, 20);
        EXPECT_TRUE(Writer.Flush(5000));
        QFile file(Dir.filePath("report/status.json"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        return document.object();
    }
};

TEST_F(StatusReportTest, TheStatusFollowsTheShow)
{
    TStatusReporter reporter(Show, Recorder, Writer, Options());
    QJsonObject s = Status();
    EXPECT_EQ(s["version"].toString(), "1.2.3");
    // Local show times are three hours ahead of UTC here: the 10:00:01 set below comes back as
    // 07:00:01Z.
    EXPECT_EQ(s["started_utc"].toString(), "2026-12-14T07:00:00.000Z");
    EXPECT_EQ(At(s, "playlist", "file").toString(), List);
    EXPECT_FALSE(At(s, "playlist", "modified_utc").toString().isEmpty());
    EXPECT_EQ(At(s, "show", "state").toString(), "stopped");
    EXPECT_EQ(At(s, "show", "reason").toString(), "показ не начат");
    EXPECT_TRUE(s["on_screen"].isNull());
    EXPECT_TRUE(s["next_run"].isNull());
    EXPECT_EQ(s["video"].toObject(),
              QJsonObject({{"screen", "HDMI-1"},
                           {"x", 10},
                           {"y", 20},
                           {"width", 640},
                           {"height", 360},
                           {"visible", true}}));
    EXPECT_GT(s["resident_bytes"].toDouble(), 1e6);
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath("report/heartbeat")));

    Time.Set(Hms(10, 0, 1));
    Show.Play();
    Time.Set(Hms(10, 0, 1, 40));
    Graph.Deliver(); // red's first frame
    // The position counts from the first frame at 10:00:01.040, so 10:00:03.540 gives 2500 ms;
    // counted from Play() it would be 2540.
    Time.Set(Hms(10, 0, 3, 540));
    s = Status();
    EXPECT_EQ(At(s, "show", "state").toString(), "playing");
    EXPECT_EQ(At(s, "show", "since_utc").toString(), "2026-12-14T07:00:01.000Z");
    EXPECT_TRUE(At(s, "show", "reason").isNull());
    EXPECT_EQ(At(s, "on_screen", "caption").toString(), "red");
    EXPECT_EQ(At(s, "on_screen", "file").toString(), Dir.filePath("red.avi"));
    EXPECT_EQ(At(s, "on_screen", "kind").toString(), "loop");
    EXPECT_EQ(At(s, "on_screen", "position_ms").toInt(), 2500);
    EXPECT_EQ(At(s, "next_run", "caption").toString(), "news");
    EXPECT_EQ(At(s, "next_run", "time").toString(), "10:00:05");

    // The clock must reach 10:00:05 before CheckAlarm(), so that news is due; Deliver() then gives
    // its first frame.
    Time.Set(Hms(10, 0, 5));
    Show.Clock().CheckAlarm();
    Graph.Deliver();
    s = Status();
    EXPECT_EQ(At(s, "on_screen", "caption").toString(), "news");
    EXPECT_EQ(At(s, "on_screen", "kind").toString(), "scheduled");
    EXPECT_EQ(At(s, "on_screen", "planned").toString(), "10:00:05");
    EXPECT_EQ(At(s, "next_run", "time").toString(), "10:01:05");
    // Red, cut off by news, is the one play counted so far; news is still on screen and is not in
    // the total yet.
    EXPECT_EQ(s["today"].toObject(),
              QJsonObject({{"date", "2026-12-14"}, {"plays", 1}, {"failures", 0}, {"missed", 0}}));

    // Every file gone: the show waits, and says why.
    Graph.Broken << "red" << "green";
    Graph.End();
    s = Status();
    EXPECT_EQ(At(s, "show", "state").toString(), "waiting");
    EXPECT_EQ(At(s, "show", "reason").toString(), TSequencer::NothingPlaysText());
    // red cut by news, news, then red (interrupted, so started again), green and red failed.
    EXPECT_EQ(At(s, "today", "plays").toInt(), 5);
    // The three failed starts also count as plays: 2 that ran plus 3 that failed make the 5 above.
    EXPECT_EQ(At(s, "today", "failures").toInt(), 3);

    reporter.NoteProblem("Файл не найден");
    Show.Stop();
    s = Status();
    EXPECT_EQ(At(s, "show", "state").toString(), "stopped");
    EXPECT_EQ(At(s, "show", "reason").toString(), "показ остановлен");
    EXPECT_EQ(At(s, "last_problem", "text").toString(), "Файл не найден");
    EXPECT_EQ(At(s, "last_problem", "time_utc").toString(), "2026-12-14T07:00:05.000Z");
}

TEST_F(StatusReportTest, AReaderNeverFindsHalfAStatus)
{
    TStatusReporter reporter(Show, Recorder, Writer, Options());
    ASSERT_TRUE(Writer.Flush(5000));
    std::atomic_bool done = false;
    std::atomic_int reads = 0;
    std::atomic_int broken = 0;
    std::thread reader([&] {
        while (!done) {
            QFile file(Dir.filePath("report/status.json"));
            // A file that does not open is skipped and not counted as read; an empty or cut-off
            // one fails to parse and counts as broken.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QJsonParseError error{};
            QJsonDocument::fromJson(file.readAll(), &error);
            ++reads;
            broken += error.error != QJsonParseError::NoError;
        }
    });
    Show.Play();
    for (int i = 0; i < 400; ++i) {
        Time.Advance(250);
        Graph.Deliver();
        Graph.End();
        // The tail of x's runs from 0 to 49 characters, so the status changes length between
        // writes and leftovers of a longer one would spoil the JSON.
        reporter.NoteProblem(QString("problem %1 «%2»").arg(i).arg(QString(i % 50, 'x')));
        reporter.WriteNow();
        if (i % 20 == 0)
            Writer.Flush(1000);
    }
    ASSERT_TRUE(Writer.Flush(5000));
    done = true;
    reader.join();
    EXPECT_GT(reads, 100);
    EXPECT_EQ(broken, 0);
}

// The heartbeat is touched from the GUI thread's turn: while the thread is held, the file ages.
TEST_F(StatusReportTest, TheHeartbeatAgesWhileTheEventLoopIsHeld)
{
    TStatusReporter::TOptions options = Options();
    options.HeartbeatMSecs = 100;
    TStatusReporter reporter(Show, Recorder, Writer, options);
    const QString heartbeat = Dir.filePath("report/heartbeat");
    // Flushing first lets touches already handed over reach the file; the age uses the real clock,
    // as file times do, and not the show's.
    auto age = [&] {
        EXPECT_TRUE(Writer.Flush(5000));
        return QFileInfo(heartbeat).lastModified().msecsTo(QDateTime::currentDateTime());
    };
    TurnEventsUntil([] { return false; }, 400);
    EXPECT_LT(age(), 300);
    // The GUI thread does not turn (a call that never returns); the writer's thread is free.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // The last touch came before the 1500 ms sleep, so the age should be at least that; 1400
    // leaves 100 ms of slack.
    EXPECT_GE(age(), 1400);
    TurnEventsUntil([] { return false; }, 300);
    EXPECT_LT(age(), 300);
}

} // namespace
