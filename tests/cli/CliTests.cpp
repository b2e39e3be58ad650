#include "CommaLocale.h"
#include "HostileFiles.h"
#include "QtPrinters.h"
#include "Version.h"
#include "cli/CliCommands.h"
#include "engine/DeadlineProbe.h"
#include "engine/TestClips.h"
#include "playlist/PlayListFormat.h"
#include "base/Windows1251.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>

namespace {

struct TRun
{
    int Code = -1;
    QByteArray Out;
    QByteArray Err;
};

TRun RunCli(const QStringList &arguments)
{
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    TRun r;
    r.Code = Cli::Run(arguments, out, err);
    r.Out = out.data();
    r.Err = err.data();
    return r;
}

class CliTest : public ::testing::Test
{
protected:
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = FDir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QTemporaryDir FDir;
};

// Keywords in any case, properties out of order, a joined text: read like the writer's form.
const QByteArray LooseList = "OBJECT tplaylist\n"
                             "  avilist = < ITEM\n"
                             "    schedule = true repcount = 2 interval = 30\n"
                             "    FirstRun = 0.375 Duration = 0.003472222222222222\n"
                             "    caption = 'Новости' active = TRUE\n"
                             "    FileName = '/srv/a' + \n 'b.mp4'\n"
                             "  end\n"
                             "  item Active = True Caption = 'Loop' FileName = '/srv/loop.mp4'"
                             " Duration = 0.0003472222222222222 end >\n"
                             "end\n";

QByteArray Windows1251Hint(const QByteArray &utf8)
{
    return Windows1251::Encode(QString::fromUtf8(utf8));
}

} // namespace

TEST_F(CliTest, FormatWritesWhatSavingWould)
{
    const QString path = Write("loose.apl", Windows1251Hint(LooseList));
    const TRun r = RunCli({"format", path});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.isEmpty());
    EXPECT_EQ(r.Out,
              QByteArray("object TPlayList\r\n"
                         "  AVIList = <\r\n"
                         "    item\r\n"
                         "      Active = True\r\n"
                         "      Caption = #1053#1086#1074#1086#1089#1090#1080\r\n"
                         "      FileName = '/srv/ab.mp4'\r\n"
                         "      Schedule = True\r\n"
                         "      FirstRun = 0.375000000000000000\r\n"
                         "      RepCount = 2\r\n"
                         "      Interval = 30\r\n"
                         "      Duration = 0.003472222222222222\r\n"
                         "    end\r\n"
                         "    item\r\n"
                         "      Active = True\r\n"
                         "      Caption = 'Loop'\r\n"
                         "      FileName = '/srv/loop.mp4'\r\n"
                         "      Schedule = False\r\n"
                         "      RepCount = 0\r\n"
                         "      Interval = 0\r\n"
                         "      Duration = 0.000347222222222222\r\n"
                         "    end>\r\n"
                         "end\r\n"));
    // Formatting what it wrote changes nothing.
    const TRun again = RunCli({"format", Write("again.apl", r.Out)});
    EXPECT_EQ(again.Out, r.Out);
}

TEST_F(CliTest, FormatCutsCaptionsAsTheTableDoes)
{
    const QByteArray list = "object TPlayList AVIList = < item Caption = '" + QByteArray(300, 'Z')
                            + "' FileName = '/" + QByteArray(300, 'Y') + "' end > end";
    const TRun r = RunCli({"format", Write("long.apl", list)});
    ASSERT_EQ(r.Code, 0);
    EXPECT_EQ(r.Out.count('Z'), 255);
    EXPECT_EQ(r.Out.count('Y'), 300) << "paths are kept whole";
}

TEST_F(CliTest, ScheduleListsTheDayAndTheAlarm)
{
    const QString path = Write("loose.apl", Windows1251Hint(LooseList));
    const TRun r = RunCli({"schedule", path, "--now", "09:10:00"});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.Out),
              QStringLiteral("4\t00:00:00.000\t09:00:00.000\t0\t(постоянный список)\n"
                             "1\t09:00:00.000\t00:05:00.000\t1\tНовости\n"
                             "3\t09:05:00.001\t00:24:59.999\t0\t(постоянный список)\n"
                             "2\t09:30:00.000\t00:05:00.000\t1\tНовости\n"
                             "5\t09:35:00.001\t\t0\t(постоянный список)\n"
                             "armed\t2\t09:30:00\n"));

    const TRun late = RunCli({"schedule", path, "--now", "22:00:00.5"});
    EXPECT_TRUE(late.Out.endsWith("armed\t1\t09:00:00\n")) << "tomorrow's first row";
    const TRun none = RunCli({"schedule", Write("empty.apl", "object TPlayList AVIList = <> end")});
    EXPECT_EQ(none.Code, 0);
    EXPECT_TRUE(none.Out.isEmpty());
    const TRun noneArmed
            = RunCli({"schedule", "--now", "10:00:00", Write("e.apl", "object TPlayList end")});
    EXPECT_EQ(noneArmed.Out, "armed\tnone\n");
}

TEST_F(CliTest, ScheduleKeepsEachRowOnOneLine)
{
    const QString path = Write("tab.apl",
                               "object TPlayList AVIList = < item Active = True Schedule = True "
                               "RepCount = 1 Caption = 'a'#9'b'#10'c' end > end");
    const TRun r = RunCli({"schedule", path});
    EXPECT_TRUE(r.Out.contains("\ta b c\n")) << r.Out.toStdString();
}

TEST_F(CliTest, AnUnreadablePlaylistExitsWithOneAndTheReadersMessage)
{
    const struct
    {
        QByteArray Text;
        QByteArray Message;
    } cases[] = {
            {"", "OBJECT expected on line 1\n"},
            {"object TPlayList\r\n  Foo = 1\r\nend\r\n",
             "Error reading TPlayList.Foo: Property Foo does not exist\n"},
            {"object TList end", "Class TList not found\n"},
    };
    for (const auto &c : cases) {
        const TRun r = RunCli({"format", Write("bad.apl", c.Text)});
        EXPECT_EQ(r.Code, 1);
        EXPECT_EQ(r.Err, c.Message);
        EXPECT_TRUE(r.Out.isEmpty());
    }
    const QString missing = FDir.filePath("missing.apl");
    const TRun r = RunCli({"schedule", missing});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(QString::fromUtf8(r.Err),
              QStringLiteral("Не найден файл списка \"%1\"!\n").arg(missing));
}

TEST_F(CliTest, UsageErrorsExitWithTwo)
{
    const QString path = Write("ok.apl", "object TPlayList end");
    const QList<QStringList> cases = {
            {},
            {"play", path},
            {"format"},
            {"format", path, path},
            {"schedule", path, "--now"},
            {"schedule", path, "--now", "25:00:00"},
            {"schedule", path, "--later"},
            {"format", path, "--now", "10:00:00"},
            {"probe"},
            {"probe", path, "--now", "10:00:00"},
    };
    for (const QStringList &args : cases) {
        const TRun r = RunCli(args);
        EXPECT_EQ(r.Code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.Err.contains("seansor-cli format")) << "usage is shown";
        EXPECT_TRUE(r.Out.isEmpty());
    }
}

TEST_F(CliTest, HelpAndVersion)
{
    const TRun help = RunCli({"--help"});
    EXPECT_EQ(help.Code, 0);
    EXPECT_TRUE(help.Out.contains("schedule"));
    EXPECT_TRUE(help.Out.contains("probe"));
    const TRun version = RunCli({"--version"});
    EXPECT_EQ(version.Code, 0);
    EXPECT_TRUE(version.Out.contains(SEANSOR_VERSION));
}

TEST_F(CliTest, TheProgramRunsTheShippedExample)
{
    QProcess p;
    p.start(QStringLiteral(SEANSOR_CLI_PATH),
            {"schedule", QStringLiteral(SEANSOR_EXAMPLES_DIR "/sample.apl"), "--now", "12:00:00"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_FALSE(out.contains('\r'));
    EXPECT_TRUE(out.contains("(постоянный список)"));
    EXPECT_TRUE(out.contains("\narmed\t"));

    p.start(QStringLiteral(SEANSOR_CLI_PATH),
            {"format", QStringLiteral(SEANSOR_EXAMPLES_DIR "/sample.apl")});
    ASSERT_TRUE(p.waitForFinished(30000));
    QFile sample(QStringLiteral(SEANSOR_EXAMPLES_DIR "/sample.apl"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    EXPECT_EQ(p.readAllStandardOutput(), sample.readAll()) << "the example is stored as saved";

    p.start(QStringLiteral(SEANSOR_CLI_PATH), {"frobnicate"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
}

// The operators' desktops run a comma-decimal locale, which the program takes from the
// environment as every Qt program does; what it prints must not change with it.
TEST_F(CliTest, TheProgramPrintsTheSameUnderACommaDecimalLocale)
{
    ASSERT_TRUE(TCommaLocale().Active()) << TCommaLocale::Missing;
    const QString path = Write("loose.apl", Windows1251Hint(LooseList));
    const auto run = [](const QStringList &arguments, const QString &locale) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LANG", locale);
        environment.insert("LC_ALL", locale);
        QProcess p;
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral(SEANSOR_CLI_PATH), arguments);
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    };
    const QList<QStringList> commands = {{"format", path}, {"schedule", path, "--now", "09:10:00"}};
    for (const QStringList &arguments : commands) {
        const QByteArray inC = RunCli(arguments).Out; // this process stays in the C locale
        ASSERT_FALSE(inC.isEmpty());
        EXPECT_EQ(run(arguments, "C"), inC) << arguments.join(' ').toStdString();
        EXPECT_EQ(run(arguments, TCommaLocale::Name), inC) << arguments.join(' ').toStdString();
    }
}

TEST_F(CliTest, ProbeAnswersForEachFileAndAlwaysExitsWithZero)
{
    using TestClips::TSampleClip;
    const QString ok = TestClips::Path(TSampleClip::Avi);
    const QString partial = TestClips::Path(TSampleClip::AviAudioUndecodable);
    const QString text = TestClips::Path(TSampleClip::TextAvi);
    const QString missing = FDir.filePath("missing\tclip.avi");
    const TRun r = RunCli({"probe", ok, partial, text, missing});
    EXPECT_EQ(r.Code, 0);
    EXPECT_TRUE(r.Err.isEmpty());
    EXPECT_EQ(QString::fromUtf8(r.Out),
              QStringLiteral("ok\t00:00:00.600\t%1\n"
                             "partial\t00:00:00.600\t%2\n"
                             "fail\t00:00:00.000\t%3\n"
                             "fail\t00:00:00.000\t%4\n")
                      .arg(ok, partial, text, FDir.filePath("missing clip.avi")));
}

// FFmpeg would otherwise explain on stderr why it cannot read a file.
TEST_F(CliTest, TheProgramProbesQuietly)
{
    QProcess p;
    p.start(QStringLiteral(SEANSOR_CLI_PATH),
            {"probe",
             TestClips::Path(TestClips::TSampleClip::TextAvi),
             TestClips::Path(TestClips::TSampleClip::TruncatedMp4)});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardError(), QByteArray());
    EXPECT_EQ(p.readAllStandardOutput().count("fail\t00:00:00.000\t"), 2);
}

// The program itself, so that a FIFO opened after all, or /dev/zero read whole, fails the test
// instead of hanging the suite or taking the machine's memory: the run has a time limit (and
// the FIFO's watchdog lets a reader go), and its address space is capped.
TEST_F(CliTest, FormatAndScheduleRefuseWhatIsNotARegularFile)
{
    const HostileFiles::TFifo fifo(FDir.filePath("pipe.apl"));
    const QString huge = FDir.filePath("huge.apl");
    ASSERT_TRUE(HostileFiles::MakeSparseFile(huge, MaxPlayListBytes + 1));
    const struct
    {
        QString FileName;
        QString Message;
    } cases[] = {
            {fifo.Path(), "Файл списка \"" + fifo.Path() + "\" не является обычным файлом!\n"},
            {"/dev/zero", "Файл списка \"/dev/zero\" не является обычным файлом!\n"},
            {huge, "Файл списка \"" + huge + "\" слишком велик!\n"},
    };
    for (const auto &c : cases) {
        for (const char *command : {"format", "schedule"}) {
            SCOPED_TRACE(std::string(command) + ' ' + c.FileName.toStdString());
            QProcess p;
            p.setChildProcessModifier([] {
                const rlimit cap{rlim_t(2) << 30, rlim_t(2) << 30};
                ::setrlimit(RLIMIT_AS, &cap);
            });
            p.start(QStringLiteral(SEANSOR_CLI_PATH), {command, c.FileName});
            if (!p.waitForFinished(30000)) {
                p.kill();
                p.waitForFinished();
                ADD_FAILURE() << "no answer";
                continue;
            }
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 1);
            EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()), c.Message);
            EXPECT_EQ(p.readAllStandardOutput(), QByteArray());
        }
    }
}

TEST_F(CliTest, ProbeFailsAFifoOrADeviceWithoutOpeningIt)
{
    const HostileFiles::TFifo fifo(FDir.filePath("pipe.avi"));
    const QString ok = TestClips::Path(TestClips::TSampleClip::Avi);
    const TRun r = RunCli({"probe", ok, fifo.Path(), "/dev/zero", ok});
    EXPECT_EQ(r.Code, 0);
    EXPECT_TRUE(r.Err.isEmpty()) << r.Err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.Out),
              QStringLiteral("ok\t00:00:00.600\t%1\n"
                             "fail\t00:00:00.000\t%2\n"
                             "fail\t00:00:00.000\t/dev/zero\n"
                             "ok\t00:00:00.600\t%1\n")
                      .arg(ok, fifo.Path()));
}

// The second file's open stalls, as on a share that stopped answering, until the kernel would
// break the lease that holds it (well after the probe's deadline): the first verdict must be
// out while the program waits, and the program must give up on the file and go on.
TEST_F(CliTest, TheProgramWritesEachProbeVerdictAsSoonAsItHasIt)
{
    QFile breakTime("/proc/sys/fs/lease-break-time");
    if (!breakTime.open(QIODevice::ReadOnly)
        || breakTime.readAll().trimmed().toInt() * 1000 < GuardedProbeDeadline.count() + 5000)
        GTEST_SKIP() << "the kernel breaks leases before the probe's deadline";
    const QString ok = TestClips::Path(TestClips::TSampleClip::Avi);
    HostileFiles::TStalledFile stalled(FDir.filePath("stalled.avi"), TestClips::ReadAll(ok));
    if (!stalled.IsStalled())
        GTEST_SKIP() << "this file system grants no leases";

    QProcess p;
    p.start(QStringLiteral(SEANSOR_CLI_PATH), {"probe", ok, stalled.Path(), ok});
    ASSERT_TRUE(p.waitForStarted(30000));
    QElapsedTimer waited;
    waited.start();
    while (!p.canReadLine() && p.state() == QProcess::Running && waited.elapsed() < 20000)
        p.waitForReadyRead(1000);
    ASSERT_TRUE(p.canReadLine()) << "no verdict while the program waits for the second file";
    EXPECT_EQ(QString::fromUtf8(p.readLine()), "ok\t00:00:00.600\t" + ok + "\n");
    // The deadline for the second file is seconds away: a line written only at exit would
    // come with the end of the program.
    EXPECT_FALSE(p.waitForFinished(1000)) << "the first verdict came only at exit";

    if (p.state() != QProcess::NotRunning && !p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        FAIL() << "the program did not give up on the stalled file";
    }
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
              "fail\t00:00:00.000\t" + stalled.Path() + "\nok\t00:00:00.600\t" + ok + "\n");
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()),
              "Файл \"" + stalled.Path() + "\" не отвечает!\n");
}
