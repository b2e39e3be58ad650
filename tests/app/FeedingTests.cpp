#include "QtPrinters.h"
#include "engine/TestClips.h"
#include "playlist/PlayList.h"
#include "playlist/PlayListFormat.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>
#include <signal.h>

// A screen fed as the README tells: the content is made in a source folder and pushed into the
// folder of a playing `seansor --play` with rsync, or written there by hand. The player is the
// real program with its engine, on a virtual display, under a Russian locale.
namespace {

class FeedingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        ASSERT_TRUE(QDir(Root.path()).mkpath("source"));
        ASSERT_TRUE(QDir(Root.path()).mkpath("screen"));
    }
    void TearDown() override
    {
        if (Player.state() != QProcess::NotRunning) {
            ::kill(pid_t(Player.processId()), SIGTERM);
            if (!Player.waitForFinished(5000)) {
                Player.kill();
                Player.waitForFinished(5000);
            }
        }
    }

    QString Source(const QString &name) const { return Root.filePath("source/" + name); }
    QString Screen(const QString &name) const { return Root.filePath("screen/" + name); }

    // A clip of one colour made in the source folder.
    void MakeClip(const QString &name, const QString &colour)
    {
        const QString made = TestClips::ColourClip(name, colour, "160x120");
        QFile::remove(Source(name));
        ASSERT_TRUE(QFile::copy(made, Source(name)));
    }
    // The list as the screen will see it: its clips named where they lie on the screen.
    QByteArray ListText(const QStringList &clips)
    {
        TPlayList playList;
        for (const QString &clip : clips) {
            TClip &item = playList.Clips.emplace_back();
            item.Active = true;
            item.Caption = clip;
            item.FileName = Screen(clip + ".avi");
            item.Duration = 0.3 / 86400;
        }
        const QString made = Root.filePath("made.apl");
        EXPECT_TRUE(SavePlayListFile(made, playList).Ok());
        QFile file(made);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    void WriteList(const QString &path, const QStringList &clips)
    {
        const QByteArray text = ListText(clips);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size());
    }
    void Rsync(const QStringList &options = {})
    {
        QProcess rsync;
        rsync.start("rsync",
                    QStringList{"-a"} + options
                            + QStringList{Root.filePath("source") + "/", Root.filePath("screen")});
        ASSERT_TRUE(rsync.waitForFinished(30000)) << rsync.errorString().toStdString();
        ASSERT_EQ(rsync.exitCode(), 0) << rsync.readAllStandardError().toStdString();
    }

    void Start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LANG", "ru_RU.UTF-8");
        env.insert("LC_ALL", "ru_RU.UTF-8");
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("SEANSOR_INI", Root.filePath("seansor.ini"));
        // The play log goes to the test's folder, not the home of whoever runs the tests.
        env.insert("XDG_STATE_HOME", Root.path());
        Player.setProcessEnvironment(env);
        Player.start(QStringLiteral(SEANSOR_PLAYER),
                     {"--play", Screen("show.apl"), "--trace", "--minimized"});
        ASSERT_TRUE(Player.waitForStarted(10000));
    }
    // The player on a list of a red and a green clip, pushed to the screen by rsync.
    void StartRedAndGreen()
    {
        MakeClip("one.avi", "red");
        MakeClip("two.avi", "green");
        WriteList(Source("show.apl"), {"one", "two"});
        Rsync();
        Start();
    }
    // Until the trace has `count` more lines with `text` than it had at `from`.
    bool WaitForTrace(const QByteArray &text, qsizetype from, int count = 1, int msecs = 30000)
    {
        return QTest::qWaitFor(
                [&] {
                    Trace += Player.readAllStandardOutput();
                    Errors += Player.readAllStandardError();
                    return Trace.mid(from).count(text) >= count;
                },
                msecs);
    }
    void Read()
    {
        Trace += Player.readAllStandardOutput();
        Errors += Player.readAllStandardError();
    }
    std::string Said() const { return (Trace + "\n--- stderr:\n" + Errors).toStdString(); }

    QTemporaryDir Root;
    QProcess Player;
    QByteArray Trace;
    QByteArray Errors;
};

TEST_F(FeedingTest, RsyncPushesANewListAndClipIntoAPlayingShowWhichTakesThemAtTheNextClip)
{
    StartRedAndGreen();
    ASSERT_TRUE(WaitForTrace(" play two\n", 0, 2)) << Said();

    MakeClip("three.avi", "blue");
    WriteList(Source("show.apl"), {"three", "one"});
    const qsizetype pushed = Trace.size();
    QElapsedTimer sinceThePush;
    sinceThePush.start();
    // The whole bundle at once: every file renamed into place at the end of the transfer.
    Rsync({"--delay-updates"});
    ASSERT_TRUE(WaitForTrace(" play three\n", pushed, 2)) << Said();
    // Settled 2 s after the push, then taken at the end of the clip on screen.
    EXPECT_LT(sinceThePush.elapsed(), 10000) << Said();
    EXPECT_TRUE(Errors.contains("изменен на диске и загружен заново")) << Said();
    const QByteArray after = Trace.mid(pushed);
    EXPECT_FALSE(after.mid(after.indexOf(" play three\n")).contains(" play two\n")) << Said();
    EXPECT_FALSE(after.contains("\nblack") || after.contains(" black\n")) << Said();
}

TEST_F(FeedingTest, AHalfWrittenListChangesNothingAndIsReportedOnce)
{
    StartRedAndGreen();
    ASSERT_TRUE(WaitForTrace(" play two\n", 0)) << Said();

    // Cut off in the middle, as a copy that broke off leaves it.
    const QByteArray text = ListText({"one", "two"});
    QFile file(Screen("show.apl"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.left(text.size() / 2));
    file.close();
    const qsizetype written = Trace.size();
    // Settling, the check, and two polls after it.
    ASSERT_TRUE(WaitForTrace(" play one\n", written, 30, 60000)) << Said();
    QTest::qWait(1000);
    Read();
    EXPECT_EQ(Errors.count("изменен на диске, но не загружен"), 1) << Said();
    EXPECT_TRUE(Trace.mid(written).contains(" play two\n"));
}

TEST_F(FeedingTest, AListThatArrivesBeforeItsClipPlaysItOnceItComes)
{
    MakeClip("one.avi", "red");
    WriteList(Source("show.apl"), {"one"});
    Rsync();
    Start();
    ASSERT_TRUE(WaitForTrace(" play one\n", 0)) << Said();

    // Written in place: the 5-second look finds it, and it waits for its clip.
    WriteList(Screen("show.apl"), {"one", "late"});
    QTest::qWait(9000);
    const qsizetype before = Trace.size();
    MakeClip("late.avi", "yellow");
    ASSERT_TRUE(QFile::copy(Source("late.avi"), Screen(".late.avi.part")));
    ASSERT_TRUE(QFile::rename(Screen(".late.avi.part"), Screen("late.avi")));
    ASSERT_TRUE(WaitForTrace(" play late\n", before, 1, 30000)) << Said();
    EXPECT_FALSE(Errors.contains("не существует")) << Said();
}

TEST_F(FeedingTest, AClipReplacedInPlacePlaysItsNewContent)
{
    StartRedAndGreen();
    ASSERT_TRUE(WaitForTrace(" play two\n", 0, 2)) << Said();
    Read();
    // The window is black until the first picture, and not after it.
    ASSERT_FALSE(Trace.mid(Trace.indexOf(" picture\n")).contains(" black\n")) << Said();

    // The red clip becomes a black one of the same name.
    MakeClip("one.avi", "black");
    const qsizetype pushed = Trace.size();
    Rsync();
    ASSERT_TRUE(WaitForTrace(" black\n", pushed, 1, 30000)) << "the new content is shown" << Said();
}

} // namespace
