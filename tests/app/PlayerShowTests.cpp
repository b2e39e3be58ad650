#include "QtPrinters.h"
#include "app/Player.h"
#include "engine/TestClips.h"
#include "playlist/PlayList.h"
#include "playlist/PlayListFormat.h"
#include "schedule/FakeTime.h"
#include "schedule/Show.h"
#include "ui/mainwindow/VideoForm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Generous for a loaded CI machine; the clips themselves last a fraction of a second.
constexpr int WaitMSecs = 20000;

struct TClipSpec
{
    QString Caption;
    QString FileName;
    const char *FirstRun = nullptr; // scheduled once a day at this time when set
};

// The show as the program puts it together: mpv, the FFmpeg probe behind its deadline, the
// video window, and real clips made by ffmpeg. What the show decides is tested on fakes in
// the schedule tests; these check that the real parts meet it as the fakes do.
class PlayerShowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Red = TestClips::ColourClip("red.avi", "red", "160x120");
        Green = TestClips::ColourClip("green.avi", "green", "160x120");
        Blue = TestClips::ColourClip("blue.avi", "blue", "160x120");
        Orange = TestClips::ColourClip("orange.avi", "orange", "160x120");
    }

    QString SavePlayList(const std::vector<TClipSpec> &clips)
    {
        TPlayList playList;
        for (const TClipSpec &c : clips) {
            TClip &item = playList.Clips.emplace_back();
            item.Active = true;
            item.Caption = c.Caption;
            item.FileName = c.FileName;
            item.Duration = 0.3 / 86400;
            if (c.FirstRun) {
                item.Schedule = true;
                const QTime t = QTime::fromString(QLatin1String(c.FirstRun), "HH:mm:ss");
                item.FirstRun = t.msecsSinceStartOfDay() / 86400000.0;
                item.RepCount = 1;
            }
        }
        const QString path = TestClips::Folder().filePath("show.apl");
        EXPECT_TRUE(SavePlayListFile(path, playList).Ok());
        return path;
    }

    std::unique_ptr<TPlayer> MakePlayer(bool headless, const QString &iniFileName = {})
    {
        TPlayer::TOptions options;
        options.IniFileName
                = iniFileName.isEmpty() ? TestClips::Folder().filePath("seansor.ini") : iniFileName;
        options.Headless = headless;
        options.Time = &Time;
        options.TraceFrames = true;
        auto player = std::make_unique<TPlayer>(options);
        QObject::connect(
                player.get(), &TPlayer::Message, [this](const QString &m) { Reports << m; });
        QObject::connect(
                player.get(), &TPlayer::TraceLine, [this](const QString &line) { Events << line; });
        return player;
    }

    bool WaitFor(const std::function<bool()> &done, int msecs = WaitMSecs)
    {
        return QTest::qWaitFor(done, msecs);
    }
    QStringList Plays() const { return Events.filter(QRegularExpression("^play ")); }
    int Count(const QString &event) const { return int(Events.count(event)); }

    TFakeTime Time{Hms(9, 59, 50)};
    QString Red, Green, Blue, Orange;
    QStringList Events;
    QStringList Reports;
};

TEST_F(PlayerShowTest, AnAlarmInterruptsAndTheInterruptedFileStartsAgain)
{
    auto player = MakePlayer(true);
    TShow *show = &player->Show();
    ASSERT_TRUE(show->Load(SavePlayList(
            {{"red", Red}, {"green", Green}, {"blue", Blue}, {"news", Orange, "10:00:00"}})));
    ASSERT_EQ(show->Play().Outcome, TSequencer::TPlayOutcome::Started);
    ASSERT_TRUE(show->Clock().AlarmEnabled());
    ASSERT_TRUE(WaitFor([&] { return Plays().size() == 2; })); // green has started
    Time.Set(Hms(10, 0, 0, 1));
    show->Clock().CheckAlarm();
    ASSERT_TRUE(WaitFor([&] { return Plays().size() >= 5; })) << Events.join('\n').toStdString();
    EXPECT_EQ(Plays().mid(0, 5),
              QStringList({"play red", "play green", "play news", "play green", "play blue"}));
    // The news showed its picture and ended before green came back.
    const int news = int(Events.indexOf("play news"));
    EXPECT_EQ(Events.mid(news, 4), QStringList({"play news", "frame", "end", "play green"}))
            << Events.join('\n').toStdString();
    EXPECT_EQ(Events.mid(news - 1, 1), QStringList({"alarm 10:00:00"}));
}

TEST_F(PlayerShowTest, FilesThatCannotBePlayedAreLeftOutAtLoadAndSkippedWhenTheyBreakLater)
{
    const QString doomed = TestClips::WriteFile("doomed.avi", TestClips::ReadAll(Blue));
    auto player = MakePlayer(true);
    TShow *show = &player->Show();
    const QString missing = TestClips::Folder().filePath("missing.avi");
    const QString text = TestClips::Path(TestClips::TSampleClip::TextAvi);
    ASSERT_TRUE(show->Load(SavePlayList(
            {{"red", Red}, {"missing", missing}, {"text", text}, {"doomed", doomed}})));
    EXPECT_EQ(Reports,
              QStringList({"Файл \"" + missing + "\" не существует!",
                           "Файл \"" + text + "\" неизвестного формата!"}));
    EXPECT_EQ(show->FileList().Count(), 2);

    // A file spoilt after loading fails as it starts; the loop goes on without it.
    Reports.clear();
    TestClips::WriteFile("doomed.avi", "not a video any more");
    ASSERT_EQ(show->Play().Outcome, TSequencer::TPlayOutcome::Started);
    ASSERT_TRUE(WaitFor([&] { return Plays().size() >= 4; })) << Events.join('\n').toStdString();
    EXPECT_EQ(Plays().mid(0, 4),
              QStringList({"play red", "play doomed", "play red", "play doomed"}));
    ASSERT_GE(Reports.size(), 1);
    EXPECT_TRUE(Reports[0].startsWith("Не могу воспроизвести ")) << Reports[0].toStdString();
    EXPECT_TRUE(show->Sequencer().Playing());
}

TEST_F(PlayerShowTest, WhenTheLoopFilesAreGoneTheShowWaitsAndComesBackByItself)
{
    // A content update: the clips' folder is renamed away for a moment and comes back.
    QDir folder(TestClips::Folder().filePath("update"));
    folder.removeRecursively();
    ASSERT_TRUE(folder.mkpath("."));
    const QString first = folder.filePath("first.avi");
    const QString second = folder.filePath("second.avi");
    QFile::copy(Red, first);
    QFile::copy(Green, second);
    auto player = MakePlayer(true);
    TShow *show = &player->Show();
    ASSERT_TRUE(show->Load(SavePlayList({{"first", first}, {"second", second}})));
    ASSERT_EQ(show->Play().Outcome, TSequencer::TPlayOutcome::Started);
    ASSERT_TRUE(WaitFor([&] { return Count("frame") >= 1; }));

    const QString away = folder.absolutePath() + ".old";
    QDir(away).removeRecursively();
    ASSERT_TRUE(QDir().rename(folder.absolutePath(), away));
    ASSERT_TRUE(WaitFor([&] { return show->Sequencer().Waiting(); }))
            << Events.join('\n').toStdString();
    EXPECT_TRUE(show->Sequencer().Playing()) << "only Stop ends a show";
    EXPECT_EQ(Reports.count(TSequencer::NothingPlaysText()), 1) << Reports.join('\n').toStdString();
    const int waitingAt = int(Events.size());

    ASSERT_TRUE(QDir().rename(away, folder.absolutePath()));
    Time.Set(Time.TimeOfDayMSecs() + 1500); // past the first pause
    ASSERT_TRUE(WaitFor([&] { return Events.mid(waitingAt).count("frame") >= 2; }))
            << Events.join('\n').toStdString();
    EXPECT_FALSE(show->Sequencer().Waiting());
    EXPECT_TRUE(Events.mid(waitingAt).contains("resumed")) << Events.join('\n').toStdString();
    EXPECT_EQ(Reports.count(TSequencer::NothingPlaysText()), 1);
}

TEST_F(PlayerShowTest, NoBlackFrameReachesTheWindowBetweenClips)
{
    auto player = MakePlayer(false);
    TShow *show = &player->Show();
    ASSERT_TRUE(show->Load(SavePlayList(
            {{"red", Red}, {"green", Green}, {"blue", Blue}, {"news", Orange, "10:00:00"}})));
    TVideoForm &form = *player->VideoForm();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, 10000));
    ASSERT_EQ(show->Play().Outcome, TSequencer::TPlayOutcome::Started);
    ASSERT_TRUE(WaitFor([&] { return Count("frame") >= 3; })) << Events.join('\n').toStdString();
    // Cuts from the loop to a scheduled clip and back are cuts like any other.
    Time.Set(Hms(10, 0, 0, 1));
    show->Clock().CheckAlarm();
    ASSERT_TRUE(WaitFor([&] { return Count("frame") >= 12; })) << Events.join('\n').toStdString();
    ASSERT_TRUE(Events.contains("play news"));
    // Until the first clip's picture the window is black; after it, never again.
    const int firstPicture = int(Events.indexOf("picture"));
    ASSERT_GE(firstPicture, 0) << Events.join('\n').toStdString();
    EXPECT_EQ(Events.indexOf("black", firstPicture), -1) << Events.join('\n').toStdString();
}

// Files still being copied open, show a frame at most and end at once: the show counts them as
// failed and waits between passes, the clock standing still here, instead of starting them as
// fast as they end.
TEST_F(PlayerShowTest, PartCopiedFilesWaitBetweenPassesInsteadOfStartingAsFastAsTheyEnd)
{
    const QString one = TestClips::Path(TestClips::TSampleClip::PartCopiedMp4);
    const QString two = TestClips::WriteFile("part-copied-2.mp4", TestClips::ReadAll(one));
    auto player = MakePlayer(false);
    TShow *show = &player->Show();
    ASSERT_TRUE(show->Load(SavePlayList({{"one", one}, {"two", two}})));
    TVideoForm &form = *player->VideoForm();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, 10000));
    ASSERT_EQ(show->Play().Outcome, TSequencer::TPlayOutcome::Started);
    ASSERT_TRUE(WaitFor([&] { return show->Sequencer().Waiting(); }))
            << Events.join('\n').toStdString();
    QTest::qWait(2000);
    EXPECT_EQ(Plays(), QStringList({"play one", "play two"})) << Events.join('\n').toStdString();
    EXPECT_EQ(Reports,
              QStringList({TSequencer::CutShortText(one),
                           TSequencer::CutShortText(two),
                           TSequencer::NothingPlaysText()}));

    Time.Set(Time.TimeOfDayMSecs() + 1500); // past the first pause
    ASSERT_TRUE(WaitFor([&] { return Plays().size() == 4 && show->Sequencer().Waiting(); }))
            << Events.join('\n').toStdString();
    QTest::qWait(1000);
    EXPECT_EQ(Plays().size(), 4);
    EXPECT_EQ(Events.filter("waiting"), QStringList({"waiting 1000 ms", "waiting 2000 ms"}));
    EXPECT_EQ(Reports.size(), 3) << "the outage is told once";
}

TEST_F(PlayerShowTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheShowGoesOn)
{
    // A folder in the way of the settings file: nobody, root included, can create it.
    const QString blocker = TestClips::WriteFile("blocker", "a file, not a folder");
    const QString ini = blocker + "/seansor.ini";
    auto player = MakePlayer(false, ini);
    TShow *show = &player->Show();
    ASSERT_TRUE(show->Load(SavePlayList({{"red", Red}})));
    player->VideoForm()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(player->VideoForm(), 10000));
    ASSERT_EQ(show->Play().Outcome, TSequencer::TPlayOutcome::Started);
    ASSERT_TRUE(WaitFor([&] { return Count("frame") >= 1; }));
    player->VideoForm()->close(); // the place is written as the window closes
    EXPECT_EQ(Reports, QStringList({"Unable to write to " + ini}));
    EXPECT_TRUE(show->Sequencer().Playing());
    player.reset();
}

} // namespace
