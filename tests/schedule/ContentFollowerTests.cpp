/*
 * Changes a show's list file and clips on disk while it plays, and checks when the new list takes
 * over, which clip follows and what is told. A test writes into a temporary folder, lets the
 * follower's watch look twice with the settling time between, and turns events until the reading
 * is over. Two clocks are moved separately: Now drives settling and waiting, Time drives the
 * alarm. Clips end only when a test ends them, so the order in Graph.Played shows exactly where
 * the new list was entered. Told gathers the follower's signals in order, which lets tests check
 * how often something is told.
 */
#include "CoreEventLoop.h"
#include "FakeGraph.h"
#include "FakeProbe.h"
#include "FakeTime.h"
#include "QtPrinters.h"
#include "playlist/PlayList.h"
#include "playlist/PlayListFormat.h"
#include "schedule/ContentFollower.h"
#include "schedule/Show.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A caption alone makes a row of the constant list, which loops; a time makes the row a scheduled
// one.
struct TItem
{
    const char *Caption;
    const char *FirstRun = nullptr; // scheduled at this time when set
};

// A show on the fake engine, probe and time of day, following its list file with a follower
// on a fake steady clock. The list's clips are small files that only the fakes look at.
class ContentFollowerTest : public ::testing::Test
{
protected:
    // The list is written and loaded before a follower is made for it, so each test starts with no
    // change pending.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Show = std::make_unique<TShow>(Graph, Probe, Time);
        ListFile = Dir.filePath("show.apl");
        WriteList({{"red"}, {"green"}, {"blue"}});
        ASSERT_TRUE(Show->Load(ListFile));
        MakeFollower(TReloadAt::NextClip);
    }
    // The follower works on the show by reference and must go first; the show in turn goes before
    // the fakes it was built on.
    void TearDown() override
    {
        Follower.reset();
        Show.reset();
    }

    // Drops the old follower before making the next, so that two never act on the same show. The
    // signals are connected before Follow, so nothing told from then on is lost.
    void MakeFollower(TReloadAt at)
    {
        Follower.reset();
        TContentFollower::TOptions options;
        options.ReloadAt = at;
        // Reads the member at each call, so a test moves the follower's time simply by adding to
        // Now.
        options.Clock = [this] {
            return Now;
        };
        Follower = std::make_unique<TContentFollower>(*Show, &Probe, options);
        QObject::connect(Follower.get(), &TContentFollower::Problem, [this](const QString &m) {
            Told << "problem: " + m;
        });
        QObject::connect(Follower.get(), &TContentFollower::Reloaded, [this](const QString &m) {
            Told << "reloaded: " + m;
        });
        QObject::connect(
                Follower.get(), &TContentFollower::ChangedWhileHeld, [this] { Told << "held"; });
        Follower->Follow(ListFile);
    }

    QString Clip(const char *caption) const
    {
        return Dir.filePath(caption + QStringLiteral(".avi"));
    }
    // Opening for writing empties an existing file, so this also replaces a clip in place.
    void WriteClip(const char *caption, const QByteArray &bytes = "clip")
    {
        QFile file(Clip(caption));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Writes the list and, unless told not to, its clips that are not there yet.
    void WriteList(const std::vector<TItem> &items, bool withClips = true)
    {
        TPlayList playList;
        for (const TItem &item : items) {
            if (withClips && !QFile::exists(Clip(item.Caption)))
                WriteClip(item.Caption);
            TClip &clip = playList.Clips.emplace_back();
            clip.Active = true;
            clip.Caption = QString::fromUtf8(item.Caption);
            clip.FileName = Clip(item.Caption);
            // Durations and times of day are fractions of a day: ten seconds here, and 11:00:00
            // below becomes 39600000 / 86400000, about 0.4583.
            clip.Duration = 10.0 / 86400;
            if (item.FirstRun) {
                clip.Schedule = true;
                clip.RepCount = 1;
                clip.FirstRun = QTime::fromString(QLatin1String(item.FirstRun), "HH:mm:ss")
                                        .msecsSinceStartOfDay()
                                / 86400000.0;
            }
        }
        // Through a temporary file renamed over the old one, as sync tools write.
        const QString temporary = Dir.filePath(".show.apl.part");
        ASSERT_TRUE(SavePlayListFile(temporary, playList).Ok());
        // QFile::rename does not overwrite, so the old list has to be gone first. The second half
        // of the condition accepts a list that was not there, as on the first write.
        ASSERT_TRUE(QFile::remove(ListFile) || !QFile::exists(ListFile));
        ASSERT_TRUE(QFile::rename(temporary, ListFile));
    }
    // Writes straight into the file, without the temporary one WriteList uses, so any content can
    // be put in the list's place.
    void WriteBytes(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The watch looks now and again once the change has settled; the reload it starts is
    // waited for.
    void Settle()
    {
        Follower->Watch().Look();
        // Exactly the settling time is enough; one millisecond less is not, as the first test
        // below shows.
        Now += TSettleTracker::SettleMSecs;
        Follower->Watch().Look();
        TurnEventsUntil([this] { return !Follower->Reading(); });
    }
    void Play()
    {
        Show->Play();
        Graph.Deliver();
    }
    void End() { Graph.End(); }
    QStringList Captions() const
    {
        QStringList captions;
        for (int row = 0; row < Show->FileList().Count(); ++row)
            captions << Show->FileList().At(row).Caption;
        return captions;
    }

    // Declared first, so the application exists before the members that may need its event loop
    // and is destroyed after them.
    TCoreTestApp App;
    QTemporaryDir Dir;
    TFakeGraph Graph;
    TFakeProbe Probe;
    TFakeTime Time{Hms(10, 0, 0)};
    // Milliseconds of the steady clock, which only the tests move.
    qint64 Now = 100000;
    std::unique_ptr<TShow> Show;
    std::unique_ptr<TContentFollower> Follower;
    QString ListFile;
    QStringList Told;
};

// Green is on screen when the list changes and is row 1 of the new one, so the loop goes on with
// two. It steps over news and past, which are scheduled, to three and then wraps round to one. At
// 10:00 the alarm is armed for news at 11:00, not for past at 9:30.
TEST_F(ContentFollowerTest, ANewListTakesOverAtTheClipsEndAndTheLoopGoesOnAfterTheFileThatPlayed)
{
    Play();
    End();
    ASSERT_EQ(Graph.Current, "green");
    WriteList({{"one"}, {"green"}, {"two"}, {"news", "11:00:00"}, {"past", "09:30:00"}, {"three"}});
    Follower->Watch().Look();
    Now += TSettleTracker::SettleMSecs - 1;
    Follower->Watch().Look();
    EXPECT_EQ(Captions(), QStringList({"red", "green", "blue"})) << "not settled yet";

    Now += 1;
    Follower->Watch().Look();
    ASSERT_TRUE(TurnEventsUntil([this] { return !Follower->Reading(); }));
    EXPECT_EQ(Captions(), QStringList({"one", "green", "two", "news", "past", "three"}));
    EXPECT_EQ(Graph.Current, "green") << "the clip on screen plays to its end";
    EXPECT_EQ(Graph.Prepared, "two") << "the old guess, blue, is dropped";
    EXPECT_EQ(Show->Sequencer().CurFileID(), Show->FileList().IdAt(1)) << "its row in the new list";
    EXPECT_EQ(Show->Clock().AlarmHour(), 11) << "armed anew; a second gone by today is not";
    End();
    End();
    End();
    EXPECT_EQ(Graph.Played, QStringList({"red", "green", "two", "three", "one"}));
    EXPECT_EQ(Told,
              QStringList{"reloaded: Список \"" + ListFile
                          + "\" изменен на диске и загружен заново."});
}

TEST_F(ContentFollowerTest, ANewListWithoutTheFileThatPlayedStartsFromItsTop)
{
    Play();
    WriteList({{"one"}, {"two"}});
    Settle();
    End();
    EXPECT_EQ(Graph.Played, QStringList({"red", "one"}));
}

// News interrupts green. In the new list green is row 1, and after news it is neither blue, the
// top row, nor red, the row after green, that plays, but green once more. Only then does the loop
// go on to red.
TEST_F(ContentFollowerTest, AfterAScheduledClipTheFileItInterruptedStartsAgainInTheNewList)
{
    WriteList({{"red"}, {"green"}, {"news", "10:00:05"}});
    Show->Load(ListFile);
    // The show has loaded this list directly, so a new follower starts from it and does not take
    // it for a change.
    MakeFollower(TReloadAt::NextClip);
    Play();
    End();
    Time.Set(Hms(10, 0, 5));
    Show->Clock().CheckAlarm();
    Graph.Deliver();
    ASSERT_EQ(Graph.Current, "news");
    WriteList({{"blue"}, {"green"}, {"red"}});
    Settle();
    End();
    EXPECT_EQ(Graph.Played, QStringList({"red", "green", "news", "green"}));
    End();
    EXPECT_EQ(Graph.Current, "red");
}

// No clip is ended here: the reload itself starts the next one. Red is row 1 of the new list, so
// two follows it and red is not started over.
TEST_F(ContentFollowerTest, ReloadAtNowCutsTheClipOnScreen)
{
    MakeFollower(TReloadAt::Now);
    Play();
    WriteList({{"one"}, {"red"}, {"two"}});
    Settle();
    EXPECT_EQ(Graph.Played, QStringList({"red", "two"}));
}

TEST_F(ContentFollowerTest, AListThatCannotBeReadChangesNothingIsToldOnceAndTheNextChangeIsTried)
{
    Play();
    const QString reason = "Список \"" + ListFile + "\" изменен на диске, но не загружен";
    for (const QByteArray &bytes :
         {QByteArray("object PlayList: TPlayList\n  Items = <\n    item\n"),
          QByteArray("\x00\x01\x02 not a list", 15),
          QByteArray()}) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        // Cleared for each content, since every new change must be told again even when the one
        // before it failed too.
        Told.clear();
        WriteBytes(ListFile, bytes);
        Settle();
        // A later look at the same unreadable file must add nothing; the count below stays at one.
        Now += 60000;
        Follower->Watch().Look();
        ASSERT_TRUE(TurnEventsUntil([this] { return !Follower->Reading(); }));
        EXPECT_EQ(Captions(), QStringList({"red", "green", "blue"}));
        ASSERT_EQ(Told.size(), 1) << Told.join('\n').toStdString();
        EXPECT_TRUE(Told[0].startsWith("problem: " + reason)) << Told[0].toStdString();
    }
    // A folder in the list's place is no list either.
    ASSERT_TRUE(QFile::remove(ListFile));
    ASSERT_TRUE(QDir(Dir.path()).mkdir("show.apl"));
    Told.clear();
    Settle();
    EXPECT_EQ(Told.size(), 1);
    ASSERT_TRUE(QDir(Dir.path()).rmdir("show.apl"));

    WriteList({{"one"}, {"two"}});
    Settle();
    EXPECT_EQ(Captions(), QStringList({"one", "two"}));
    EXPECT_TRUE(Show->Sequencer().Playing());
}

TEST_F(ContentFollowerTest, ClipsThatArriveAfterTheListAreWaitedForWithTheOldListPlaying)
{
    Play();
    WriteClip("one");
    // Only the clip one exists at this point; the list names two more that are not on disk.
    WriteList({{"one"}, {"late"}, {"later"}}, false);
    Settle();
    EXPECT_TRUE(Follower->Awaiting());
    EXPECT_EQ(Captions(), QStringList({"red", "green", "blue"}));
    Now += 30000;
    // Half a minute is still within the wait, so this check must not give up on the missing clips.
    Follower->CheckWait();
    WriteClip("late");
    WriteClip("later");
    Settle();
    EXPECT_FALSE(Follower->Awaiting());
    EXPECT_EQ(Captions(), QStringList({"one", "late", "later"}));
    EXPECT_TRUE(Told.filter("problem").isEmpty()) << Told.join('\n').toStdString();
}

// The wait is counted from the look in Settle that found the list settled. At 59999 ms the old
// list still stands; one millisecond later the new one is taken without late, leaving a single
// row.
TEST_F(ContentFollowerTest, ClipsThatNeverArriveAreLeftOutAfterAMinuteAndTold)
{
    Play();
    WriteClip("one");
    WriteList({{"one"}, {"late"}}, false);
    Settle();
    Now += TContentFollower::MissingWaitMSecs - 1;
    Follower->CheckWait();
    EXPECT_TRUE(Follower->Awaiting());
    EXPECT_EQ(Captions(), QStringList({"red", "green", "blue"})) << "59.999 s";
    Now += 1;
    Follower->CheckWait();
    ASSERT_TRUE(TurnEventsUntil([this] { return !Follower->Reading(); }));
    EXPECT_EQ(Captions(), QStringList{"one"});
    EXPECT_EQ(Told.filter("не существует").size(), 1) << Told.join('\n').toStdString();
}

// News could play, but it is scheduled and leaves the loop nothing to run between its times. The
// only other row fails its probe, so the old list stays.
TEST_F(ContentFollowerTest, AListWithNothingOfTheConstantListThatPlaysIsNotTaken)
{
    Play();
    Probe.Verdicts["broken"] = TProbeVerdict::Fail;
    WriteList({{"broken"}, {"news", "11:00:00"}});
    Settle();
    EXPECT_EQ(Captions(), QStringList({"red", "green", "blue"}));
    EXPECT_EQ(Told.filter("нет ни одного файла постоянного списка").size(), 1)
            << Told.join('\n').toStdString();
}

TEST_F(ContentFollowerTest, AClipReplacedInPlaceIsMeasuredAgainAndItsPreparedCopyOpenedAgain)
{
    Play();
    ASSERT_EQ(Graph.Prepared, "green");
    Probe.SetDuration("green", 25000);
    // Emptied so that only the calls made after the replacement are compared below.
    Graph.PrepareCalls.clear();
    // The new bytes are longer than the old four, so the size differs whatever the resolution of
    // file times.
    WriteClip("green", "new content, longer");
    Settle();
    // The new duration may arrive after the reading is over, so it is waited for separately.
    // Twenty seconds lies between the old 10 and the new 25.
    ASSERT_TRUE(TurnEventsUntil([this] { return Show->FileList().At(1).Duration > 20.0 / 86400; }));
    EXPECT_NEAR(Show->FileList().At(1).Duration * 86400, 25.0, 0.001);
    EXPECT_EQ(Graph.PrepareCalls, QStringList({"", "green"}));
}

TEST_F(ContentFollowerTest, AClipStillBeingCopiedAtItsTurnIsSkippedForThatPassAndToldOnce)
{
    Play();
    WriteClip("green", "half of the new");
    // A single look: the change has been noticed but has not settled, so green counts as still
    // being copied at its turns.
    Follower->Watch().Look();
    End();
    EXPECT_EQ(Graph.Current, "blue");
    End();
    End();
    EXPECT_EQ(Graph.Played, QStringList({"red", "blue", "red", "blue"})) << "skipped every pass";
    EXPECT_EQ(Told,
              QStringList{"problem: Файл \"" + Clip("green") + "\" еще копируется: пропущен."});
    // No further look is made. With the time moved on, red plays first and green is accepted when
    // its turn comes.
    Now += TSettleTracker::SettleMSecs;
    End();
    End();
    EXPECT_EQ(Graph.Current, "green") << "settled by its next turn";
}

TEST_F(ContentFollowerTest, WhileHeldAChangedListIsOnlyTold)
{
    bool held = true;
    // The function is asked again later and captures held by reference, so changing the variable
    // below lifts the hold.
    Follower->SetHold([&] { return held; });
    Play();
    WriteList({{"one"}});
    Settle();
    EXPECT_EQ(Told, QStringList{"held"});
    EXPECT_EQ(Captions(), QStringList({"red", "green", "blue"}));

    // What the program saved itself is no change.
    held = false;
    WriteList({{"red"}, {"green"}, {"blue"}});
    // Comes after the write and before the next look, so that look finds nothing new: neither a
    // reload nor a second notice is told.
    Follower->ListSaved();
    Settle();
    EXPECT_EQ(Told, QStringList{"held"});
}

} // namespace
