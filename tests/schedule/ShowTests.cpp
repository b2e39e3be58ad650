/*
 * Runs a whole TShow on a fake engine, probe and clock and checks its trace and what it tells to
 * whom. The fixture writes a playlist file into a temporary directory, and Load reads it as a real
 * one. SetUp connects the show's signals before a test does anything: the trace goes to Events,
 * the other messages go to Told with a prefix for their audience. Tests then set the fake time,
 * call CheckAlarm or ClockTick themselves and end clips through Graph. One test runs Qt events in
 * real time to see the show's own ticker work.
 */
#include "CoreEventLoop.h"
#include "FakeGraph.h"
#include "FakeProbe.h"
#include "FakeTime.h"
#include "QtPrinters.h"
#include "playlist/FileCheck.h"
#include "playlist/MediaProbe.h"
#include "playlist/PlayList.h"
#include "playlist/PlayListFormat.h"
#include "playlist/PlayListLoad.h"
#include "schedule/Show.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace {

struct TClipSpec
{
    const char *Caption;
    const char *FirstRun = nullptr; // scheduled at this time when set
    bool Exists = true;
    int RepCount = 1;
    int Interval = 0; // minutes
};

// The show on a fake engine, probe and clock. The clips are empty files: only the probe and
// the engine look at them, and both are fakes.
class ShowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Show = std::make_unique<TShow>(Graph, Probe, Time);
        QObject::connect(
                Show.get(), &TShow::TraceLine, [this](const QString &line) { Events << line; });
        QObject::connect(Show.get(), &TShow::LoadProblem, [this](const QString &message) {
            Told << "load: " + message;
        });
        QObject::connect(Show.get(), &TShow::PlaybackFailed, [this](const QString &message) {
            Told << "failed: " + message;
        });
        QObject::connect(Show.get(), &TShow::PlayRefused, [this](const QString &message) {
            Told << "refused: " + message;
        });
        QObject::connect(Show.get(), &TShow::EngineLog, [this](const QString &line) {
            Told << "log: " + line;
        });
    }

    QString Clip(const char *caption) const
    {
        return Dir.filePath(caption + QStringLiteral(".avi"));
    }

    QString SavePlayList(const std::vector<TClipSpec> &clips)
    {
        TPlayList playList;
        for (const TClipSpec &c : clips) {
            const QString file = Clip(c.Caption);
            // Load looks at the disk, so a file has to exist for its row to be kept. With Exists
            // false the row names a path with nothing behind it.
            if (c.Exists) {
                QFile f(file);
                EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            }
            TClip &item = playList.Clips.emplace_back();
            item.Active = true;
            item.Caption = QString::fromUtf8(c.Caption);
            item.FileName = file;
            // Times in a clip are fractions of a day, so 10.0 / 86400 is ten seconds; At does the
            // same from ms, giving 36000000 / 86400000 = 0.41667 for 10:00:00.
            item.Duration = 10.0 / 86400;
            if (c.FirstRun) {
                item.Schedule = true;
                item.FirstRun = At(c.FirstRun);
                item.RepCount = c.RepCount;
                item.Interval = c.Interval;
            }
        }
        // One fixed name, so a second call in the same test replaces the earlier playlist.
        const QString path = Dir.filePath("show.apl");
        EXPECT_TRUE(SavePlayListFile(path, playList).Ok());
        return path;
    }

    TSequencer::TPlayResult Play()
    {
        const TSequencer::TPlayResult result = Show->Play();
        Graph.Deliver();
        return result;
    }
    QStringList Plays() const { return Events.filter(QRegularExpression("^play ")); }
    QString AlarmText() const
    {
        const TAlarmClock &clock = Show->Clock();
        return QTime(clock.AlarmHour(), clock.AlarmMinute(), clock.AlarmSecond())
                .toString("HH:mm:ss");
    }
    QString Trace() const { return Events.join('\n'); }

    static double At(const char *time)
    {
        return QTime::fromString(QLatin1String(time), "HH:mm:ss").msecsSinceStartOfDay()
               / 86400000.0;
    }

    // The ticker's timers need an application, though these tests never run its event loop.
    TCoreTestApp App;
    QTemporaryDir Dir;
    TFakeGraph Graph;
    TFakeProbe Probe;
    // Ten seconds before 10:00, where several tests put a scheduled row, so a short step reaches
    // it.
    TFakeTime Time{Hms(9, 59, 50)};
    // Declared after Graph, Probe and Time and so destroyed before them, as it stops the engine on
    // its way out.
    std::unique_ptr<TShow> Show;
    QStringList Events; // the trace
    QStringList Told;   // every other signal, with its audience
};

TEST_F(ShowTest, TheLoopPlaysInOrderAndEachEventIsTraced)
{
    ASSERT_TRUE(Show->Load(SavePlayList({{"red"}, {"green"}, {"blue"}})));
    ASSERT_EQ(Play().Outcome, TSequencer::TPlayOutcome::Started);
    // Six ends after the first play give seven plays and seven frames, two full rounds and the
    // start of a third.
    for (int i = 0; i < 6; ++i)
        Graph.End();
    EXPECT_EQ(Graph.Played, QStringList({"red", "green", "blue", "red", "green", "blue", "red"}));
    EXPECT_EQ(Events.mid(0, 5), QStringList({"play red", "frame", "end", "play green", "frame"}));
    EXPECT_EQ(Plays().size(), 7);
    EXPECT_EQ(Events.count("end"), 6);
    EXPECT_EQ(Events.count("frame"), 7);
    EXPECT_TRUE(Told.isEmpty()) << Told.join('\n').toStdString();
    EXPECT_EQ(Probe.Probed(), QStringList({"blue", "green", "red"})) << "Load asks the probe";
}

TEST_F(ShowTest, AnAlarmInterruptsAndTheInterruptedFileStartsAgain)
{
    ASSERT_TRUE(Show->Load(SavePlayList({{"red"}, {"green"}, {"blue"}, {"news", "10:00:00"}})));
    ASSERT_EQ(Play().Outcome, TSequencer::TPlayOutcome::Started);
    ASSERT_TRUE(Show->Clock().AlarmEnabled());
    Graph.End(); // green
    Time.Set(Hms(10, 0, 0, 1));
    Show->Clock().CheckAlarm();
    Graph.Deliver();
    Graph.End(); // the news
    Graph.End(); // green again
    EXPECT_EQ(Graph.Played, QStringList({"red", "green", "news", "green", "blue"}));
    const int news = int(Events.indexOf("play news"));
    // indexOf gives -1 for a missing line. At least 1 is needed since the slice below starts one
    // line earlier, at the alarm.
    ASSERT_GE(news, 1) << Trace().toStdString();
    EXPECT_EQ(Events.mid(news - 1, 5),
              QStringList({"alarm 10:00:00", "play news", "frame", "end", "play green"}));
}

TEST_F(ShowTest, AMissedAlarmIsTracedAndTheNextRowArmed)
{
    ASSERT_TRUE(Show->Load(SavePlayList({{"red"}, {"news", "10:00:00"}, {"late", "11:00:00"}})));
    Play();
    // A check before the jump puts the clock's last look at 09:59:50. At 10:05:00 the minute of
    // the alarm is long gone, so the row is given up and not played late.
    Show->Clock().CheckAlarm();
    Time.Set(Hms(10, 5, 0)); // the process slept through 10:00
    Show->Clock().CheckAlarm();
    EXPECT_TRUE(Events.contains("missed 10:00:00")) << Trace().toStdString();
    EXPECT_EQ(Show->Clock().AlarmHour(), 11);
    EXPECT_EQ(Graph.Played, QStringList({"red"}));
}

TEST_F(ShowTest, EveryRunGivenUpIsTraced)
{
    // The news runs at 10:00:30, 10:01:30, 10:02:30 and 10:03:30: four runs, one minute apart.
    ASSERT_TRUE(Show->Load(
            SavePlayList({{"red"}, {"news", "10:00:30", true, 4, 1}, {"quick", "10:02:40"}})));
    Play();
    Time.Set(Hms(10, 0, 0));
    Show->Clock().CheckAlarm();
    // The process stalls for 90 s across two runs of the news.
    Time.Set(Hms(10, 1, 31));
    // The armed 10:00:30 is out of its minute. The run at 10:01:30 is one second past and was not
    // armed, so it is given up as well, and the next alarm is 10:02:30.
    Show->Clock().CheckAlarm();
    EXPECT_EQ(Events.filter("missed"), QStringList({"missed 10:00:30", "missed 10:01:30"}));
    EXPECT_EQ(AlarmText(), "10:02:30");

    // It stalls again within the minute of the next run, which fires late; the row ten seconds
    // after it has gone by.
    Time.Set(Hms(10, 2, 20));
    Show->Clock().CheckAlarm();
    Time.Set(Hms(10, 2, 50));
    // 10:02:30 was armed and 10:02:50 is still in its minute, so it fires 20 s late. The row at
    // 10:02:40 has passed when the next alarm is chosen, which leaves the last run at 10:03:30.
    Show->Clock().CheckAlarm();
    Graph.Deliver();
    EXPECT_EQ(Events.filter(QRegularExpression("^(missed|alarm)")),
              QStringList(
                      {"missed 10:00:30", "missed 10:01:30", "alarm 10:02:30", "missed 10:02:40"}));
    EXPECT_EQ(Graph.Played, QStringList({"red", "news"}));
    EXPECT_EQ(AlarmText(), "10:03:30");
}

TEST_F(ShowTest, StopIsTracedAndNothingPlaysAfterIt)
{
    ASSERT_TRUE(Show->Load(SavePlayList({{"red"}, {"green"}})));
    Play();
    Show->Stop();
    EXPECT_EQ(Events.last(), "stop");
    EXPECT_EQ(Graph.Stops, 1);
    EXPECT_FALSE(Show->Sequencer().Playing());
    Graph.End(); // an engine that still says its clip ended
    EXPECT_EQ(Graph.Played, QStringList({"red"}));
}

TEST_F(ShowTest, LoadProblemsGoToWhoeverLoaded)
{
    // The files not named here pass the probe. Of six rows four are dropped with a message each,
    // in list order, and Load still returns true, since the playlist itself could be read.
    // "missing" has no verdict here because its file is absent from the disk.
    Probe.Verdicts = {{"text", TProbeVerdict::Fail},
                      {"partial", TProbeVerdict::Partial},
                      {"stalled", TProbeVerdict::NoAnswer}};
    ASSERT_TRUE(Show->Load(SavePlayList({{"red"},
                                         {"missing", nullptr, false},
                                         {"text"},
                                         {"partial"},
                                         {"stalled"},
                                         {"green"}})));
    EXPECT_EQ(Told,
              QStringList({"load: " + FileCheckText(Clip("missing"), TFileVerdict::Missing),
                           "load: " + FileCheckText(Clip("text"), TFileVerdict::Unplayable),
                           "load: " + FileCheckText(Clip("partial"), TFileVerdict::Unplayable),
                           "load: " + FileCheckText(Clip("stalled"), TFileVerdict::NoAnswer)}));
    ASSERT_EQ(Show->FileList().Count(), 2);
    EXPECT_EQ(Show->FileList().At(1).Caption, "green");
    EXPECT_EQ(Show->Schedule().Count(), 0) << "the schedule follows the rows";

    // A playlist file that cannot be read leaves the rows as they were.
    Told.clear();
    const QString none = Dir.filePath("none.apl");
    EXPECT_FALSE(Show->Load(none));
    EXPECT_EQ(Told, QStringList({"load: " + PlayListLoadText::NotFound(none)}));
    EXPECT_EQ(Show->FileList().Count(), 2);
}

TEST_F(ShowTest, FilesThatBreakWhileNobodyWatchesAreSkippedAndToldTheStatusBar)
{
    ASSERT_TRUE(Show->Load(SavePlayList({{"red"}, {"doomed"}})));
    Graph.Broken << "doomed";
    // The engine accepts "doomed" and fails a moment later, which is why the trace shows its play
    // line but no frame before "failed".
    Graph.FailLate = true;
    Play();
    Graph.End();
    Graph.End();
    EXPECT_EQ(Graph.Played, QStringList({"red", "doomed", "red", "doomed", "red"}));
    EXPECT_EQ(Told, QStringList({"failed: cannot play doomed", "failed: cannot play doomed"}));
    EXPECT_EQ(Events.mid(0, 6),
              QStringList({"play red", "frame", "end", "play doomed", "failed", "play red"}));
    EXPECT_TRUE(Show->Sequencer().Playing());
}

TEST_F(ShowTest, AFileThatFailsUnderPlayIsToldToWhoeverPressedIt)
{
    ASSERT_TRUE(Show->Load(SavePlayList({{"red"}, {"green"}})));
    // Broken before Play, so the failure goes to PlayRefused and not to PlaybackFailed as in the
    // test above.
    Graph.Broken << "red";
    EXPECT_EQ(Play().Outcome, TSequencer::TPlayOutcome::Started);
    EXPECT_EQ(Told, QStringList({"refused: cannot play red"}));
    EXPECT_EQ(Graph.Current, "green");
}

TEST_F(ShowTest, WhenTheLoopFilesAreGoneTheShowWaitsAndComesBackByItself)
{
    ASSERT_TRUE(Show->Load(SavePlayList({{"first"}, {"second"}})));
    Play();
    Graph.Broken << "first"
                 << "second";
    Graph.End();
    EXPECT_TRUE(Show->Sequencer().Waiting());
    EXPECT_TRUE(Show->Sequencer().Playing()) << "only Stop ends a show";
    EXPECT_EQ(Told.count("failed: " + TSequencer::NothingPlaysText()), 1)
            << Told.join('\n').toStdString();
    EXPECT_EQ(Events.last(), "waiting 1000 ms");
    const int waitingAt = int(Events.size());

    Graph.Broken.clear();
    Time.Set(Time.TimeOfDayMSecs() + 1500); // past the first pause
    // The show's own ticker brings the retry, within a tick of real time.
    QElapsedTimer waited;
    waited.start();
    // Fake time already lies 500 ms past the pause, so what is waited for here is one real tick.
    // The limit of 5 s keeps a retry that does not come from hanging the test.
    while (Show->Sequencer().Waiting() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    Graph.Deliver();
    EXPECT_FALSE(Show->Sequencer().Waiting());
    EXPECT_EQ(Events.mid(waitingAt), QStringList({"play second", "frame", "resumed"}));
    EXPECT_EQ(Told.count("failed: " + TSequencer::NothingPlaysText()), 1);

    // A Stop ends a wait without anything coming back.
    Graph.Broken << "first"
                 << "second";
    // Both files fail again, so a new wait begins. Stop must be the last line traced; "resumed"
    // would claim that something plays.
    Graph.End();
    ASSERT_TRUE(Show->Sequencer().Waiting());
    Show->Stop();
    EXPECT_EQ(Events.last(), "stop");
}

TEST_F(ShowTest, ResumedIsTracedOnceAConstantListFileShowsItsFirstFrame)
{
    ASSERT_TRUE(Show->Load(SavePlayList({{"first"}, {"second"}, {"news", "10:00:00"}})));
    Play();
    Graph.FailLate = true;
    Graph.Broken << "first"
                 << "second";
    Graph.End();
    ASSERT_EQ(Events.last(), "waiting 1000 ms");

    // The retry's files are accepted, then fail a moment later.
    qsizetype from = Events.size();
    Time.Set(Hms(9, 59, 52));
    // Two seconds after 09:59:50 the 1 s pause is over. Being accepted is not enough for
    // "resumed": both files fail before a frame, so the pause doubles to 2 s.
    Show->Sequencer().ClockTick();
    Graph.Deliver();
    EXPECT_EQ(Events.mid(from),
              QStringList({"play second", "failed", "play first", "failed", "waiting 2000 ms"}));

    // A scheduled clip shows its picture, but the constant list is still gone.
    from = Events.size();
    Time.Set(Hms(10, 0, 0, 1));
    // Only the clock is checked, not the sequencer's tick, so it is the alarm and not the retry
    // that acts. The news shows a frame without a "resumed", and the failed pass after it doubles
    // the pause to 4 s.
    Show->Clock().CheckAlarm();
    Graph.Deliver();
    Graph.End();
    EXPECT_EQ(Events.mid(from),
              QStringList({"alarm 10:00:00",
                           "play news",
                           "frame",
                           "end",
                           "play first",
                           "failed",
                           "play second",
                           "failed",
                           "play first",
                           "failed",
                           "waiting 4000 ms"}));

    // The files are back: the retry's file shows its first frame.
    Graph.Broken.clear();
    from = Events.size();
    // Past the 4 s pause that began at 10:00:00.001.
    Time.Set(Hms(10, 0, 5));
    Show->Sequencer().ClockTick();
    Graph.Deliver();
    EXPECT_EQ(Events.mid(from), QStringList({"play second", "frame", "resumed"}));
    Graph.End();
    EXPECT_EQ(Events.count("resumed"), 1);
}

TEST_F(ShowTest, ASecondLoadWhileTheShowRunsPlaysTheNewListFromItsTopAfterTheClipOnScreen)
{
    ASSERT_TRUE(Show->Load(SavePlayList({{"red"}, {"green"}, {"blue"}})));
    Play();
    Graph.End();
    ASSERT_EQ(Graph.Current, "green");
    // Loading during the show replaces the rows under the playing clip. Since "green" is not in
    // the new list, the sequence goes on at its first row, and the news is passed over on the way
    // to "two".
    ASSERT_TRUE(Show->Load(SavePlayList({{"one"}, {"news", "11:00:00"}, {"two"}, {"three"}})));
    EXPECT_EQ(Graph.Current, "green") << "the clip on screen plays to its end";
    EXPECT_EQ(Graph.Prepared, "one");
    EXPECT_EQ(AlarmText(), "11:00:00");
    Graph.End();
    Graph.End();
    EXPECT_EQ(Graph.Played, QStringList({"red", "green", "one", "two"}));
    EXPECT_TRUE(Show->Sequencer().Playing());
}

// A load's rows, schedule and alarm are all in before its first problem is told: whoever
// hears it (a message box with its own event loop) meets no alarm of the old list.
TEST_F(ShowTest, ALoadWhileTheShowRunsReplacesTheListOnceAndTellsItsProblemsAfter)
{
    ASSERT_TRUE(Show->Load(SavePlayList({{"red"}, {"green"}})));
    Play();
    int listReplaced = 0;
    int scheduleReplaced = 0;
    QObject::connect(&Show->FileList(), &TClipList::Replaced, [&] { ++listReplaced; });
    QObject::connect(&Show->Schedule(), &TDaySchedule::Replaced, [&] { ++scheduleReplaced; });
    struct TSeen
    {
        int ListReplaced;
        int ScheduleReplaced;
        int Rows;
        QString Alarm;
    };
    std::vector<TSeen> seen;
    // The snapshot is taken inside the signal, while Load is still running. Values read after Load
    // returned could not show whether the list, the schedule and the alarm were in place before
    // the message.
    QObject::connect(Show.get(), &TShow::LoadProblem, [&](const QString &) {
        seen.push_back({listReplaced, scheduleReplaced, Show->FileList().Count(), AlarmText()});
    });
    ASSERT_TRUE(
            Show->Load(SavePlayList({{"one"}, {"gone", nullptr, false}, {"news", "11:00:00"}})));
    EXPECT_EQ(listReplaced, 1);
    EXPECT_EQ(scheduleReplaced, 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].ListReplaced, 1);
    EXPECT_EQ(seen[0].ScheduleReplaced, 1);
    // Of the three rows "gone" is dropped, which leaves "one" and "news".
    EXPECT_EQ(seen[0].Rows, 2);
    EXPECT_EQ(seen[0].Alarm, "11:00:00");
    EXPECT_EQ(Graph.Current, "red") << "the clip on screen plays to its end";
    Graph.End();
    EXPECT_EQ(Graph.Current, "one");
}

TEST_F(ShowTest, TheEnginesOwnLinesGoToTheLog)
{
    emit Graph.LogMessage("mpv/vo: no display");
    EXPECT_EQ(Told, QStringList({"log: mpv/vo: no display"}));
}

TEST_F(ShowTest, DestroyedItStopsTheEngineWithoutAWord)
{
    ASSERT_TRUE(Show->Load(SavePlayList({{"red"}})));
    Play();
    bool heard = false;
    // The handlers of SetUp and this one are still connected at the reset, so a stop signalled
    // from the destructor would be recorded.
    QObject::connect(&Show->Sequencer(), &TSequencer::StateChanged, [&] { heard = true; });
    const QStringList before = Events;
    Show.reset();
    EXPECT_EQ(Graph.Stops, 1);
    EXPECT_FALSE(heard);
    EXPECT_EQ(Events, before);
    // The destroyed show's connections are gone with it, so the engine's end must reach nobody and
    // start nothing.
    Graph.End(); // nobody listens any more
}

} // namespace
