#include "HostileFiles.h"
#include "QtPrinters.h"
#include "base/IniFile.h"
#include "base/LayoutStore.h"
#include "engine/TestClips.h"
#include "playlist/PlayList.h"
#include "playlist/PlayListFormat.h"
#include "schedule/PlayLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <vector>

// The player as a process, the way a box starts it and a service manager ends it.
namespace {

// What the player says when its watchdog, not the clean way, ended it after a signal.
const char WatchdogLine[] = "не закончил вовремя";

class PlayerTest : public ::testing::Test
{
protected:
    QString SavePlayList(const QStringList &files)
    {
        TPlayList playList;
        for (const QString &file : files) {
            TClip &item = playList.Clips.emplace_back();
            item.Active = true;
            item.Caption = QFileInfo(file).baseName();
            item.FileName = file;
            item.Duration = 1.0 / 86400;
        }
        const QString path = TestClips::Folder().filePath("player.apl");
        EXPECT_TRUE(SavePlayListFile(path, playList).Ok());
        return path;
    }

    QString IniFile() const { return TestClips::Folder().filePath("player.ini"); }

    // Russian, as operators run it; the settings file in the test's folder.
    void Start(const QStringList &arguments, const QString &display = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LANG", "ru_RU.UTF-8");
        env.insert("LC_ALL", "ru_RU.UTF-8");
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("SEANSOR_INI", IniFile());
        // The play log goes to the test's folder, not the home of whoever runs the tests.
        env.insert("XDG_STATE_HOME", QFileInfo(IniFile()).absolutePath());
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

    // Until the trace has `count` lines with `text`; what it printed meanwhile is added to `trace`.
    bool WaitForTrace(QByteArray &trace, const QByteArray &text, int count = 1, int msecs = 30000)
    {
        return QTest::qWaitFor(
                [&] {
                    trace += Player.readAllStandardOutput();
                    return trace.count(text) >= count;
                },
                msecs);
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

TEST_F(PlayerTest, AKillInTheMiddleOfAPlayLosesNoFinishedPlayAndWritesNoneTwice)
{
    const QString list = SavePlayList({TestClips::ColourClip("one.avi", "red", "160x120"),
                                       TestClips::ColourClip("two.avi", "green", "160x120")});
    const QString report = TestClips::Folder().filePath("report");
    QDir(report).removeRecursively();
    Start({"--play", list, "--trace", "--report-dir", report});
    QByteArray trace;
    ASSERT_TRUE(WaitForTrace(trace, " frame\n", 6)) << trace.toStdString();
    ASSERT_GE(EndWith(SIGKILL, 5000), 0);
    trace.clear();
    Start({"--play", list, "--trace", "--report-dir", report});
    ASSERT_TRUE(WaitForTrace(trace, " frame\n", 4)) << trace.toStdString();
    ASSERT_GE(EndWith(SIGTERM, 5000), 0);

    QByteArray text;
    for (const QString &name : QDir(report).entryList({"plays-*.csv"}, QDir::Files))
        text += TestClips::ReadAll(QDir(report).filePath(name));
    const std::vector<TPlayRecord> records = PlayLog::ParseText(text);
    // Every line but the headers is a play, and each play is there once.
    EXPECT_EQ(qsizetype(records.size()), text.count('\n') - text.count("started_utc"));
    QSet<QString> plays;
    QMap<QString, int> ends;
    for (const TPlayRecord &r : records) {
        plays.insert(r.StartedUtc.toString(Qt::ISODateWithMs) + r.File);
        ++ends[PlayLog::EndText(r.End)];
    }
    EXPECT_EQ(plays.size(), qsizetype(records.size()));
    EXPECT_EQ(ends.value("aborted"), 1) << text.toStdString();
    EXPECT_EQ(ends.value("closed"), 1) << text.toStdString();
    EXPECT_GE(ends.value("completed"), 8) << text.toStdString();
    EXPECT_EQ(ends.value("completed") + 2, qsizetype(records.size())) << text.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(report).filePath("playing.csv")));
}

TEST_F(PlayerTest, TheReportFolderFollowsTheShowWithItsStatusHeartbeatAndPicture)
{
    const QString list = SavePlayList({TestClips::ColourClip("one.avi", "red", "320x240"),
                                       TestClips::ColourClip("two.avi", "red", "320x240")});
    const QDir report(TestClips::Folder().filePath("report"));
    QDir(report.path()).removeRecursively();
    Start({"--play", list, "--trace", "--report-dir", report.path()});
    QByteArray trace;
    ASSERT_TRUE(WaitForTrace(trace, " frame\n", 3)) << trace.toStdString();
    // The first picture is taken half a second after the show's first frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return report.exists("screen.png"); }, 10000));
    auto status = [&] {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(
                TestClips::ReadAll(report.filePath("status.json")), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        return document.object();
    };
    const QJsonObject playing = status();
    EXPECT_EQ(playing["show"].toObject()["state"].toString(), "playing");
    EXPECT_EQ(playing["playlist"].toObject()["file"].toString(), list);
    EXPECT_TRUE(QStringList({"one", "two"})
                        .contains(playing["on_screen"].toObject()["caption"].toString()))
            << QJsonDocument(playing).toJson().toStdString();
    EXPECT_GE(playing["today"].toObject()["plays"].toInt(), 1);
    EXPECT_TRUE(playing["video"].toObject()["visible"].toBool());
    EXPECT_GT(playing["resident_bytes"].toDouble(), 1e7);
    const QFileInfo heartbeat(report.filePath("heartbeat"));
    ASSERT_TRUE(heartbeat.exists());
    EXPECT_LT(heartbeat.lastModified().secsTo(QDateTime::currentDateTime()), 15);

    // The picture the engine rendered: the clip's red, letterboxed in black at most.
    const QImage picture(report.filePath("screen.png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_LE(picture.width(), 640);
    const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    EXPECT_GT(centre.red(), 200) << centre.name().toStdString();
    EXPECT_LT(centre.green(), 60) << centre.name().toStdString();
    EXPECT_LT(centre.blue(), 60) << centre.name().toStdString();

    ASSERT_GE(EndWith(SIGTERM, 5000), 0);
    EXPECT_EQ(status()["show"].toObject()["state"].toString(), "stopped");
    EXPECT_EQ(status()["show"].toObject()["reason"].toString(), "программа закрыта");
    EXPECT_TRUE(status()["on_screen"].isNull());
}

TEST_F(PlayerTest, AReportFolderThePlayerFollowsIsNeverWrittenInto)
{
    const QString list = SavePlayList({TestClips::ColourClip("one.avi", "red", "160x120")});
    const QDir followed(TestClips::Folder().path());
    const QStringList reports = {"status.json", "heartbeat", "screen.png", "playing.csv", "plays-*.csv"};
    for (const QString &name : followed.entryList(reports, QDir::Files))
        QFile::remove(followed.filePath(name));
    // Where the player falls back to: the state folder, which the test points to its folder.
    const QDir fallback(followed.filePath("seansor"));
    QDir(fallback.path()).removeRecursively();
    Start({"--play", list, "--trace", "--report-dir", followed.path()});
    QByteArray trace;
    ASSERT_TRUE(WaitForTrace(trace, " frame\n", 2)) << trace.toStdString();
    ASSERT_GE(EndWith(SIGTERM, 5000), 0);
    EXPECT_TRUE(Player.readAllStandardError().contains("Папка отчетов"));
    EXPECT_EQ(followed.entryList(reports, QDir::Files), QStringList());
    EXPECT_FALSE(fallback.entryList({"plays-*.csv"}, QDir::Files).isEmpty());
    EXPECT_TRUE(fallback.exists("status.json"));
}

TEST_F(PlayerTest, AReportFolderThatCannotBeWrittenIsToldOnceAndTheShowGoesOn)
{
    const QString list = SavePlayList({TestClips::ColourClip("one.avi", "red", "160x120"),
                                       TestClips::ColourClip("two.avi", "green", "160x120")});
    const QDir report(TestClips::Folder().filePath("full-report"));
    QDir(report.path()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(report.path()));
    // Every write of today's log, and of the status, fails with "no space left".
    ASSERT_TRUE(QFile::link("/dev/full", report.filePath(PlayLog::FileName(QDate::currentDate()))));
    ASSERT_TRUE(QFile::link("/dev/full", report.filePath("status.json.tmp")));
    Start({"--play", list, "--trace", "--report-dir", report.path()});
    QByteArray trace;
    ASSERT_TRUE(WaitForTrace(trace, " frame\n", 8)) << trace.toStdString();
    ASSERT_GE(EndWith(SIGTERM, 5000), 0);
    const QByteArray errors = Player.readAllStandardError();
    EXPECT_EQ(errors.count("не записываются"), 1) << errors.toStdString();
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

TEST_F(PlayerTest, TheHelpTheVersionAndAWrongArgumentNeedNoDisplay)
{
    const struct
    {
        QStringList Arguments;
        int Status;
        QByteArray Out;
        QByteArray Err;
    } cases[] = {
            {{"--help"}, 0, "Использование: seansor", ""},
            {{"--version"}, 0, "seansor ", ""},
            {{"--bogus"}, 2, "", "непонятный аргумент «--bogus»"},
            {{"--trace", "a.apl"}, 2, "", "Использование: seansor"},
    };
    for (const auto &c : cases) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("LANG", "ru_RU.UTF-8");
        env.insert("LC_ALL", "ru_RU.UTF-8");
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(SEANSOR_PLAYER), c.Arguments);
        ASSERT_TRUE(program.waitForFinished(30000));
        const QByteArray out = program.readAllStandardOutput();
        const QByteArray err = program.readAllStandardError();
        const std::string name = c.Arguments.join(' ').toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << name << '\n' << err.toStdString();
        EXPECT_EQ(program.exitCode(), c.Status) << name << '\n' << err.toStdString();
        EXPECT_TRUE(out.startsWith(c.Out)) << name << '\n' << out.toStdString();
        EXPECT_TRUE(err.contains(c.Err)) << name << '\n' << err.toStdString();
    }
}

// How a process stands towards SIGTERM, from /proc: it holds the signal back (blocked), or has
// a handler for it (caught); neither while the system still starts it.
struct TQuitSignalState
{
    bool Held = false;
    bool Caught = false;
};

TQuitSignalState QuitSignalState(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    TQuitSignalState state;
    if (!status.open(QIODevice::ReadOnly))
        return state;
    const quint64 bit = quint64(1) << (SIGTERM - 1);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigBlk:"))
            state.Held = line.mid(7).trimmed().toULongLong(nullptr, 16) & bit;
        else if (line.startsWith("SigCgt:"))
            state.Caught = line.mid(7).trimmed().toULongLong(nullptr, 16) & bit;
    }
    return state;
}

TEST_F(PlayerTest, EndsCleanlyOnSigtermInItsFirstQuarterSecond)
{
    // While the program's libraries load, before any handler of its own could be there. What no
    // program can guard is the system still starting it (the exec and the loader's first steps,
    // a millisecond on an idle machine, more on a busy one): a signal then ends it as it would
    // end any other. So each signal goes once the process has taken charge of SIGTERM, and no
    // sooner than its moment in the first quarter second; taking charge must be holding it
    // back, which comes before the libraries, not the handler, which comes after them.
    const QString list = SavePlayList({TestClips::ColourClip("early.avi", "red", "160x120")});
    for (int msecs = 0; msecs <= 250; msecs += msecs < 25 ? 5 : 25) {
        QElapsedTimer sinceStart;
        Start({"--play", list});
        sinceStart.start();
        TQuitSignalState state;
        while (!state.Held && !state.Caught && Player.state() == QProcess::Running
               && sinceStart.elapsed() < 10000)
            state = QuitSignalState(Player.processId());
        ASSERT_TRUE(state.Held) << "SIGTERM not held back while the program loads, at " << msecs
                                << " ms" << (state.Caught ? " (a handler came first)" : "");
        if (const qint64 left = msecs - sinceStart.elapsed(); left > 0)
            QTest::qSleep(int(left));
        const qint64 taken = EndWith(SIGTERM, 10000);
        EXPECT_GE(taken, 0) << "still running 10 s after a signal at " << msecs << " ms";
        const QByteArray errors = Player.readAllStandardError();
        EXPECT_EQ(Player.exitStatus(), QProcess::NormalExit)
                << "killed by a signal at " << msecs << " ms";
        EXPECT_EQ(Player.exitCode(), 0) << msecs << " ms\n" << errors.toStdString();
        EXPECT_FALSE(errors.contains(WatchdogLine)) << msecs << " ms\n" << errors.toStdString();
    }
}

TEST_F(PlayerTest, SigtermWhileTheListLoadsEndsTheStartWithoutAShow)
{
    // The load probes the files on four workers. The first four files stall as on a share that
    // stopped answering, so the load is surely under way when the signal comes; they answer
    // again just after it, and some hundreds more follow.
    const QString clip = TestClips::ColourClip("load.avi", "red", "160x120");
    const QByteArray bytes = TestClips::ReadAll(clip);
    for (const int delay : {0, 150, 400}) {
        SCOPED_TRACE(delay);
        std::vector<std::unique_ptr<HostileFiles::TStalledFile>> stalled;
        QStringList files;
        for (int i = 0; i < 4; ++i) {
            const QString path = TestClips::Folder().filePath(
                    QStringLiteral("stalled-%1-%2.avi").arg(delay).arg(i));
            stalled.push_back(std::make_unique<HostileFiles::TStalledFile>(path, bytes));
            if (!stalled.back()->IsStalled())
                GTEST_SKIP() << "the file system grants no lease";
            files << path;
        }
        for (int i = 0; i < 300; ++i) {
            const QString path = TestClips::Folder().filePath(
                    QStringLiteral("more-%1-%2.avi").arg(delay).arg(i));
            ASSERT_TRUE(QFile::link(clip, path));
            files << path;
        }
        Start({"--play", SavePlayList(files), "--trace"});
        ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return std::any_of(stalled.begin(), stalled.end(), [](const auto &file) {
                        return file->OpenTried();
                    });
                },
                30000))
                << Player.readAllStandardError().toStdString();
        QTest::qSleep(delay);
        ::kill(pid_t(Player.processId()), SIGTERM);
        for (const auto &file : stalled)
            file->Release();
        ASSERT_TRUE(Player.waitForFinished(10000));
        const QByteArray trace = Player.readAllStandardOutput();
        const QByteArray errors = Player.readAllStandardError();
        EXPECT_EQ(Player.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Player.exitCode(), 0) << errors.toStdString();
        EXPECT_FALSE(trace.contains(" play ")) << trace.toStdString();
        EXPECT_FALSE(errors.contains(WatchdogLine)) << errors.toStdString();
    }
}

// The settings file as a killed close leaves it: each of its sections as the program found it,
// or each as the close wrote it, never some of each.
TEST_F(PlayerTest, AKillDuringTheCloseLeavesTheOldSettingsFileOrTheNewOneWhole)
{
    // Every section differs from what the close writes: the settings lack keys, the main
    // window has no recent list, the video window's place is stored at twice the density.
    TIniFile old = TIniFile::WithLineBreak("\r\n");
    old.WriteString(u"Setup", u"HLTime", "1");
    WriteLayoutLines(
            old, MainFormSection, RenderLayoutText(TMainFormLayout{{300, 200, 881, 602}, 96, {}}));
    WriteLayoutLines(old,
                     VideoSection,
                     RenderLayoutText(TVideoFormLayout{
                             TVideoBorderStyle::SizeToolWin, {400, 400, 640, 480}, 192}));
    const QStringList sections = {"Setup", "MainForm", "Video"};
    const auto sectionText = [](const TIniFile &ini, const QString &section) {
        QStringList lines;
        for (const QString &key : ini.ReadSectionKeys(section))
            lines << key + '=' + ini.ReadString(section, key, {});
        return lines;
    };
    const QString list = SavePlayList({TestClips::ColourClip("kill.avi", "red", "160x120")});
    std::mt19937 random(17);
    int killedBefore = 0;
    int killedAfter = 0;
    for (int run = 0; run < 12; ++run) {
        ASSERT_TRUE(old.Save(IniFile()));
        Start({"--play", list, "--trace"});
        QByteArray trace;
        ASSERT_TRUE(WaitForTrace(trace, " frame\n")) << Player.readAllStandardError().toStdString();
        ::kill(pid_t(Player.processId()), SIGTERM);
        QTest::qSleep(int(random() % 31));
        ::kill(pid_t(Player.processId()), SIGKILL);
        ASSERT_TRUE(Player.waitForFinished(10000));

        const TResult<TIniFile> ini = TIniFile::Load(IniFile());
        ASSERT_TRUE(ini) << ini.Error().toStdString();
        QStringList found;
        for (const QString &section : sections) {
            found << (sectionText(ini.Value(), section) == sectionText(old, section) ? "old"
                                                                                     : "new");
        }
        EXPECT_TRUE(found.count("old") == 3 || found.count("new") == 3)
                << "run " << run << ": " << found.join(", ").toStdString() << '\n'
                << TestClips::ReadAll(IniFile()).toStdString();
        (found.count("old") == 3 ? killedBefore : killedAfter)++;
    }
    std::cout << "killed before the write " << killedBefore << " times, after it " << killedAfter
              << " times\n";
}

} // namespace
