#include "QtPrinters.h"
#include "media/TestClips.h"
#include "playlist/PlayList.h"
#include "playlist/PlayListFormat.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The player as a process, the way a box starts it and a service manager ends it.
namespace {

class PlayerTest : public ::testing::Test
{
protected:
    QString SavePlayList(const QStringList &files)
    {
        TPlayList playList;
        for (const QString &file : files) {
            TAVIItem *item = playList.AVIList().Add();
            item->SetActive(true);
            item->SetCaption(QFileInfo(file).baseName());
            item->SetFileName(file);
            item->SetDuration(1.0 / 86400);
        }
        const QString path = TestClips::Folder().filePath("player.apl");
        EXPECT_TRUE(SavePlayListFile(path, playList).Ok());
        return path;
    }

    // Russian, as operators run it; the settings file in the test's folder.
    void Start(const QStringList &arguments, const QString &display = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LANG", "ru_RU.UTF-8");
        env.insert("LC_ALL", "ru_RU.UTF-8");
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("SEANSOR_INI", TestClips::Folder().filePath("player.ini"));
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        Player.setProcessEnvironment(env);
        Player.start(QStringLiteral(SEANSOR_PLAYER), arguments);
        ASSERT_TRUE(Player.waitForStarted(10000));
    }

    // Sends the signal and gives the player `msecs` to end; how long it took, -1 if it did not.
    qint64 EndWith(int signal, int msecs)
    {
        QElapsedTimer taken;
        taken.start();
        ::kill(pid_t(Player.processId()), signal);
        if (!Player.waitForFinished(msecs)) {
            Player.kill();
            Player.waitForFinished(5000);
            return -1;
        }
        return taken.elapsed();
    }

    void TearDown() override
    {
        if (Player.state() != QProcess::NotRunning) {
            Player.kill();
            Player.waitForFinished(5000);
        }
    }

    QProcess Player;
};

TEST_F(PlayerTest, PlaysUnderARussianLocaleAndEndsCleanlyOnSigterm)
{
    const QString list = SavePlayList({TestClips::ColourClip("one.avi", "red", "160x120"),
                                       TestClips::ColourClip("two.avi", "green", "160x120")});
    Start({"--play", list, "--trace"});
    QByteArray trace;
    ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                trace += Player.readAllStandardOutput();
                return trace.count(" frame\n") >= 3;
            },
            30000))
            << trace.toStdString() << Player.readAllStandardError().toStdString();
    EXPECT_TRUE(trace.contains(" play one\n"));
    EXPECT_TRUE(trace.contains(" play two\n"));
    EXPECT_GE(EndWith(SIGTERM, 5000), 0);
    EXPECT_EQ(Player.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Player.exitCode(), 0) << Player.readAllStandardError().toStdString();
    EXPECT_TRUE(Player.readAllStandardOutput().endsWith(" stop\n"));
}

TEST_F(PlayerTest, ABoxWithoutSoundCardOrGpuPrintsNoLinePerClip)
{
    // The libraries' probing of decoders and sound systems is done once, and mpv's own messages
    // go through the program: after the start, sixteen more clip starts add nothing to stderr.
    const QString list = SavePlayList(
            {TestClips::ColourClip("quiet-one.avi", "red", "160x120"),
             TestClips::AudioVideo("quiet-two.mp4", {"-c:v", "libx264", "-c:a", "aac"})});
    Start({"--play", list, "--trace"});
    QByteArray trace;
    QByteArray errors;
    const auto startsReach = [&](int count) {
        return QTest::qWaitFor(
                [&] {
                    trace += Player.readAllStandardOutput();
                    errors += Player.readAllStandardError();
                    return trace.count(" play ") >= count;
                },
                60000);
    };
    ASSERT_TRUE(startsReach(4)) << trace.toStdString();
    const QByteArray atStart = errors;
    ASSERT_TRUE(startsReach(20)) << trace.toStdString();
    QTest::qWait(300);
    errors += Player.readAllStandardError();
    EXPECT_EQ(QString::fromUtf8(errors), QString::fromUtf8(atStart));
    EXPECT_LE(atStart.count('\n'), 3) << atStart.toStdString();
    for (const char *library : {"VDPAU", "ALSA", "pw."})
        EXPECT_FALSE(errors.contains(library)) << errors.toStdString();
    EXPECT_GE(EndWith(SIGTERM, 5000), 0);
    EXPECT_EQ(Player.exitCode(), 0);
}

TEST_F(PlayerTest, EndsSoonAfterSigtermEvenWhileItsStartHangs)
{
    // A display that takes the connection and never answers: the start-up hangs in the
    // window system's first call, before any event loop runs.
    const int number = 4200 + int(QCoreApplication::applicationPid() % 500);
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
    QDir().mkpath("/tmp/.X11-unix");
    QFile::remove(socket);
    const int display = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, socket.toLocal8Bit().constData(), sizeof address.sun_path);
    ASSERT_EQ(::bind(display, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(display, 8), 0);

    const QString list = SavePlayList({TestClips::ColourClip("one.avi", "red", "160x120")});
    for (const int signal : {SIGTERM, SIGINT}) {
        Start({"--play", list}, QStringLiteral(":%1").arg(number));
        QTest::qWait(1000);
        ASSERT_EQ(Player.state(), QProcess::Running) << "the start-up does hang";
        const qint64 taken = EndWith(signal, 5000);
        EXPECT_GE(taken, 0) << "still running 5 s after signal " << signal;
        // The program's own limit is 1.5 s; the rest is slack for a busy test machine, where
        // starting and reaping a process can take a while.
        EXPECT_LT(taken, 4000) << signal;
        EXPECT_EQ(Player.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Player.exitCode(), 0);
    }
    ::close(display);
    QFile::remove(socket);
}

TEST_F(PlayerTest, APlayListThatCannotBeLoadedIsTheOnlyFailure)
{
    Start({"--play", TestClips::Folder().filePath("none.apl")});
    ASSERT_TRUE(Player.waitForFinished(30000));
    EXPECT_EQ(Player.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(Player.readAllStandardError()).contains("Не найден файл списка"));
}

} // namespace
