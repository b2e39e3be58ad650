/*
 * Tests the seansor-cli commands in two ways: in process through Cli::Run with memory buffers, and
 * as the built program through QProcess where standard error, locale, memory or timing matter. A
 * test puts its playlists or play logs into a temporary folder, runs a command, and compares the
 * exit code and both outputs, often to the letter. Code 0 stands for work done, 1 for input that
 * cannot be used or a checked list with problems, and 2 for wrong arguments. A derived fixture
 * adds a folder of play logs for the plays command.
 */
#include "CommaLocale.h"
#include "HostileFiles.h"
#include "QtPrinters.h"
#include "Version.h"
#include "base/DayTime.h"
#include "base/Windows1251.h"
#include "cli/CliCommands.h"
#include "engine/DeadlineProbe.h"
#include "engine/TestClips.h"
#include "playlist/FileCheck.h"
#include "playlist/PlayListFormat.h"
#include "schedule/PlayLogFixture.h"
#include "schedule/Sequencer.h"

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

// Code starts at -1, which none of the tests expects, so a result that was never filled in cannot
// pass for a success.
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
    // Both buffers must be open before the call, because a closed QIODevice accepts no writes.
    // They keep the raw bytes, so the tests see line ends exactly as the command wrote them.
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    TRun r;
    r.Code = Cli::Run(arguments, out, err);
    r.Out = out.data();
    r.Err = err.data();
    return r;
}

// GoogleTest builds a new fixture object for each test, so each has its own temporary folder, and
// file names such as loose.apl can be used again without clashes.
class CliTest : public ::testing::Test
{
protected:
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = FDir.filePath(name);
        QFile f(path);
        // WriteOnly empties a file that already exists, which lets a loop write bad.apl or
        // list.apl again with other contents. The destructor closes the file on return, before a
        // command reads it.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // A playlist of these items, as the program would save it.
    QString WriteList(const QString &name, const std::vector<TClip> &clips)
    {
        TPlayList list;
        list.Clips = clips;
        return Write(name, WritePlayListText(list));
    }

    QTemporaryDir FDir;
};

// An item of the constant list.
TClip Constant(const QString &caption, const QString &fileName, bool active = true)
{
    // The fourth value marks the item as not scheduled, so the first run, the count and the
    // interval after it stay zero.
    return {active, caption, fileName, false, 0, 0, 0, 0};
}

// A scheduled item: `count` runs from `hour` o'clock, `interval` minutes apart.
TClip Scheduled(const QString &caption, const QString &fileName, int hour, int count, int interval)
{
    // The hour is widened to 64 bits and turned into milliseconds: 9 gives 32400000, which is
    // 0.375 of a day, the same first run that the list text below spells out as a fraction.
    return {true,
            caption,
            fileName,
            true,
            DayTime::FromMSecs(qint64(hour) * 3600 * 1000),
            count,
            interval,
            0};
}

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
    // The literals in this source are UTF-8, while the list files under test hold Cyrillic as
    // Windows-1251 bytes, one byte per letter. Without this step the reader would get two bytes
    // for each letter of the caption.
    return Windows1251::Encode(QString::fromUtf8(utf8));
}

} // namespace

TEST_F(CliTest, FormatWritesWhatSavingWould)
{
    const QString path = Write("loose.apl", Windows1251Hint(LooseList));
    // The expected text shows what the writer settles: Cyrillic letters become character numbers
    // (#1053 is the capital Н), the two parts of the file name are joined, fields go in a fixed
    // order with CRLF line ends, and the second item gets the Schedule, RepCount and Interval it
    // left out. It gets no FirstRun, since it is not scheduled.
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
    // Capital Z and Y occur nowhere else in the formatted text, so counting them gives the length
    // of the caption and of the path. The path has 301 characters, the slash and 300 letters, and
    // must not be cut to 255 as the caption is.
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
    // Item one runs at 09:00 and, 30 minutes from start to start, at 09:30, for 5 minutes each
    // (0.00347 of a day). The constant list fills the gaps, starting 1 ms after a run ends: from
    // 09:05:00.001 to 09:30 is 00:24:59.999. The last gap is open, so its length is blank. At
    // 09:10 the next start is 09:30, hence row 2 is armed.
    const TRun r = RunCli({"schedule", path, "--now", "09:10:00"});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.Out),
              QStringLiteral("4\t00:00:00.000\t09:00:00.000\t0\t(постоянный список)\n"
                             "1\t09:00:00.000\t00:05:00.000\t1\tНовости\n"
                             "3\t09:05:00.001\t00:24:59.999\t0\t(постоянный список)\n"
                             "2\t09:30:00.000\t00:05:00.000\t1\tНовости\n"
                             "5\t09:35:00.001\t\t0\t(постоянный список)\n"
                             "armed\t2\t09:30:00\n"));

    // The time may carry a fraction of a second. Both runs are past by 22:00, so the alarm wraps
    // round to row 1 at 09:00.
    const TRun late = RunCli({"schedule", path, "--now", "22:00:00.5"});
    EXPECT_TRUE(late.Out.endsWith("armed\t1\t09:00:00\n")) << "tomorrow's first row";
    // Without --now there is no armed line, so a list without items prints nothing at all and
    // still counts as a success.
    const TRun none = RunCli({"schedule", Write("empty.apl", "object TPlayList AVIList = <> end")});
    EXPECT_EQ(none.Code, 0);
    EXPECT_TRUE(none.Out.isEmpty());
    // With --now the armed line is printed even when there is nothing to arm. The option comes
    // before the file name here, so the order of the two must not matter.
    const TRun noneArmed
            = RunCli({"schedule", "--now", "10:00:00", Write("e.apl", "object TPlayList end")});
    EXPECT_EQ(noneArmed.Out, "armed\tnone\n");
}

TEST_F(CliTest, ScheduleKeepsEachRowOnOneLine)
{
    // In the list's string notation #9 is a tab and #10 a line feed. Printed as they are, the tab
    // would add a column and the line feed would split the row in two; a space takes the place of
    // each.
    const QString path = Write("tab.apl",
                               "object TPlayList AVIList = < item Active = True Schedule = True "
                               "RepCount = 1 Caption = 'a'#9'b'#10'c' end > end");
    const TRun r = RunCli({"schedule", path});
    EXPECT_TRUE(r.Out.contains("\ta b c\n")) << r.Out.toStdString();
}

TEST_F(CliTest, AnUnreadablePlaylistExitsWithOneAndTheReadersMessage)
{
    // The three texts fail at different depths: no opening keyword at all, a property the class
    // does not have, and a class that is not known.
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
        for (const char *command : {"format", "check"}) {
            const TRun r = RunCli({command, Write("bad.apl", c.Text)});
            EXPECT_EQ(r.Code, 1) << command;
            EXPECT_EQ(r.Err, c.Message) << command;
            // A failed format must leave nothing on standard output, or a caller that redirects it
            // to a file would keep half a playlist.
            EXPECT_TRUE(r.Out.isEmpty()) << command;
        }
    }
    const QString missing = FDir.filePath("missing.apl");
    for (const char *command : {"schedule", "check"}) {
        const TRun r = RunCli({command, missing});
        EXPECT_EQ(r.Code, 1) << command;
        // The messages are written as UTF-8 bytes. Decoding them first compares them as text and
        // keeps the Cyrillic readable when the test fails.
        EXPECT_EQ(QString::fromUtf8(r.Err),
                  QStringLiteral("Не найден файл списка \"%1\"!\n").arg(missing));
    }
}

TEST_F(CliTest, UsageErrorsExitWithTwo)
{
    // The playlist exists and can be read, so code 2 can come from nothing but the arguments.
    const QString path = Write("ok.apl", "object TPlayList end");
    // The cases run through no command, an unknown one, too few or too many files, --now without a
    // value or with hour 25, an unknown option, and --now given to format, probe and check, which
    // do not take it.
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
            {"check"},
            {"check", path, path},
            {"check", path, "--now", "10:00:00"},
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
    // Help that was asked for is a normal result: it goes to standard output with code 0, while
    // the usage shown after a mistake goes to standard error with code 2.
    const TRun help = RunCli({"--help"});
    EXPECT_EQ(help.Code, 0);
    EXPECT_TRUE(help.Out.contains("schedule"));
    EXPECT_TRUE(help.Out.contains("probe"));
    EXPECT_TRUE(help.Out.contains("check"));
    EXPECT_TRUE(help.Out.contains("plays"));
    const TRun version = RunCli({"--version"});
    EXPECT_EQ(version.Code, 0);
    EXPECT_TRUE(version.Out.contains(SEANSOR_VERSION));
}

TEST_F(CliTest, TheProgramRunsTheShippedExample)
{
    // One QProcess serves three runs in turn. A new start needs the previous run to be over, so
    // each wait is an ASSERT: going on after a timeout would start a process that is still
    // running.
    QProcess p;
    p.start(QStringLiteral(SEANSOR_CLI_PATH),
            {"schedule", QStringLiteral(SEANSOR_EXAMPLES_DIR "/sample.apl"), "--now", "12:00:00"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QByteArray out = p.readAllStandardOutput();
    // The schedule uses plain LF line ends, unlike the playlist text that format writes with CRLF.
    // A carriage return here would mean that some layer translated the output.
    EXPECT_FALSE(out.contains('\r'));
    EXPECT_TRUE(out.contains("(постоянный список)"));
    EXPECT_TRUE(out.contains("\narmed\t"));

    p.start(QStringLiteral(SEANSOR_CLI_PATH),
            {"format", QStringLiteral(SEANSOR_EXAMPLES_DIR "/sample.apl")});
    ASSERT_TRUE(p.waitForFinished(30000));
    QFile sample(QStringLiteral(SEANSOR_EXAMPLES_DIR "/sample.apl"));
    // The sample is opened without the Text flag, so its CRLF line ends stay as they are and the
    // comparison is byte for byte.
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
    // If the locale were not installed, the child would fall back to C and the test would pass
    // without having tried a decimal comma, so this fails instead. The object lives for this one
    // statement, so it cannot affect the in-process runs below.
    ASSERT_TRUE(TCommaLocale().Active()) << TCommaLocale::Missing;
    const QString path = Write("loose.apl", Windows1251Hint(LooseList));
    // The child inherits the whole environment, with the language settings replaced. LC_ALL must
    // be set as well as LANG, because it overrides LANG and the single LC_ variables. The checks
    // are EXPECT because the lambda returns a value, which ASSERT does not allow.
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
        // Two empty outputs would compare equal, so a command that printed nothing could otherwise
        // pass in both locales.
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
    // The tab in this name would add a column to the answer line, so the expected output has a
    // space in its place. The file itself is never created.
    const QString missing = FDir.filePath("missing\tclip.avi");
    const TRun r = RunCli({"probe", ok, partial, text, missing});
    // The code tells that the probing was done, not how it came out: two of the four files fail,
    // and the verdict of each stands in its own line.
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
    // FFmpeg logs to the standard error of the process, not to the buffer that Cli::Run is given,
    // so a stray message can be caught only by running the program. Both clips are broken ones,
    // which is when FFmpeg has something to say.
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
TEST_F(CliTest, TheListCommandsRefuseWhatIsNotARegularFile)
{
    const HostileFiles::TFifo fifo(FDir.filePath("pipe.apl"));
    const QString huge = FDir.filePath("huge.apl");
    // The file is one byte over the limit, the smallest size that must be refused. Being sparse,
    // it has that length without taking the space on disk.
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
        for (const char *command : {"format", "schedule", "check"}) {
            SCOPED_TRACE(std::string(command) + ' ' + c.FileName.toStdString());
            QProcess p;
            // The modifier runs in the child between fork and exec, so the cap holds for the
            // program and not for the test process. Only calls that are allowed at that point,
            // such as setrlimit, may be made in it.
            p.setChildProcessModifier([] {
                // The cap is 2 GiB. The cast comes before the shift because 2 << 30 does not fit a
                // 32-bit int. The hard limit is set along with the soft one, so the program cannot
                // raise it again.
                const rlimit cap{rlim_t(2) << 30, rlim_t(2) << 30};
                ::setrlimit(RLIMIT_AS, &cap);
            });
            p.start(QStringLiteral(SEANSOR_CLI_PATH), {command, c.FileName});
            // A run that hangs is killed and reaped before p goes out of scope, then recorded as a
            // failure without leaving the test, so the other commands and files still get their
            // turn.
            if (!p.waitForFinished(30000)) {
                p.kill();
                p.waitForFinished();
                ADD_FAILURE() << "no answer";
                continue;
            }
            // A program that ran into the memory cap and aborted would end as a crash, and the
            // exit code has a meaning only after a normal exit.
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
    // The good clip stands both before and after the two refused names, so the test also shows
    // that a refusal neither stops the run nor spoils the next probe.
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
    // The kernel gives the break time in seconds and the deadline counts in milliseconds, so the
    // first is multiplied by 1000; 5 seconds are kept as a margin. With a break time of 45 the
    // test runs for deadlines up to 40000 ms. Text that is not a number reads as 0, which skips
    // the test too.
    if (!breakTime.open(QIODevice::ReadOnly)
        || breakTime.readAll().trimmed().toInt() * 1000 < GuardedProbeDeadline.count() + 5000)
        GTEST_SKIP() << "the kernel breaks leases before the probe's deadline";
    const QString ok = TestClips::Path(TestClips::TSampleClip::Avi);
    // The stalled file holds the bytes of the good clip, so a fail verdict for it can come from
    // the stall alone and not from its contents.
    HostileFiles::TStalledFile stalled(FDir.filePath("stalled.avi"), TestClips::ReadAll(ok));
    if (!stalled.IsStalled())
        GTEST_SKIP() << "this file system grants no leases";

    QProcess p;
    p.start(QStringLiteral(SEANSOR_CLI_PATH), {"probe", ok, stalled.Path(), ok});
    ASSERT_TRUE(p.waitForStarted(30000));
    QElapsedTimer waited;
    waited.start();
    // A wake-up may bring part of a line, so the loop asks for a whole one rather than for some
    // data. It also ends when the program exits or after 20 seconds, and the check below tells
    // which of these happened.
    while (!p.canReadLine() && p.state() == QProcess::Running && waited.elapsed() < 20000)
        p.waitForReadyRead(1000);
    ASSERT_TRUE(p.canReadLine()) << "no verdict while the program waits for the second file";
    // This takes the first line out of the buffer, so the final comparison below holds the other
    // two lines only.
    EXPECT_EQ(QString::fromUtf8(p.readLine()), "ok\t00:00:00.600\t" + ok + "\n");
    // The deadline for the second file is seconds away: a line written only at exit would
    // come with the end of the program.
    EXPECT_FALSE(p.waitForFinished(1000)) << "the first verdict came only at exit";

    // The state is asked first because waitForFinished also returns false for a process that has
    // already ended, which would look like a timeout. The good clip after the stalled one must
    // still be answered within this wait.
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        FAIL() << "the program did not give up on the stalled file";
    }
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
              "fail\t00:00:00.000\t" + stalled.Path() + "\nok\t00:00:00.600\t" + ok + "\n");
    // A file that does not answer is named on standard error as well as failed on standard output.
    // The exit code stays 0, as for other probe failures.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()),
              "Файл \"" + stalled.Path() + "\" не отвечает!\n");
}

// Every item's file plays and the constant list has one that plays: a line per item, inactive
// ones too, with the captions on one line, and the summary.
TEST_F(CliTest, CheckListsEveryItemAndExitsWithZeroWhenEverythingPlays)
{
    const QString avi = TestClips::Path(TestClips::TSampleClip::Avi);
    const QString wav = TestClips::Path(TestClips::TSampleClip::Wav);
    // The first caption holds a tab and a line feed, which come out as spaces. The scheduled item
    // runs twice, which gives the 2 in the summary, and the inactive item still counts among the
    // three items and the three that play.
    const QString path = WriteList("good.apl",
                                   {Constant("Заставка\tутро\nвечер", avi),
                                    Scheduled("Новости", avi, 9, 2, 30),
                                    Constant("Старый", wav, false)});
    const TRun r = RunCli({"check", path});
    EXPECT_EQ(r.Code, 0);
    EXPECT_TRUE(r.Err.isEmpty()) << r.Err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.Out),
              QStringLiteral("ok\t00:00:00.600\tЗаставка утро вечер\t%1\n"
                             "ok\t00:00:00.600\tНовости\t%1\n"
                             "ok\t00:00:00.500\tСтарый\t%2\n"
                             "Итог: элементов 3, воспроизводятся 3, сеансов по расписанию 2. "
                             "Проблем нет.\n")
                      .arg(avi, wav));
}

// Each answer of the file check has its word, and each file left out the player's own message,
// in item order.
TEST_F(CliTest, CheckGivesEachFilesVerdictAndTheMessageForEachOneLeftOut)
{
    using TestClips::TSampleClip;
    const QString ok = TestClips::Path(TSampleClip::Avi);
    const QString partial = TestClips::Path(TSampleClip::AviAudioUndecodable);
    const QString text = TestClips::Path(TSampleClip::TextAvi);
    const QString missing = FDir.filePath("missing.avi");
    const QString folder = FDir.path();
    // One clip of six plays, which leaves five problems: a clip whose sound cannot be decoded
    // counts as one, although its verdict is partial. A folder is reported as missing, a device as
    // not-regular. The good constant item keeps the list itself playable, so there is no message
    // about the constant list.
    const QString path = WriteList("mixed.apl",
                                   {Constant("Хороший", ok),
                                    Constant("Без звука", partial),
                                    Constant("Текст", text),
                                    Constant("Нет файла", missing),
                                    Constant("Папка", folder),
                                    Constant("Устройство", "/dev/null")});
    const TRun r = RunCli({"check", path});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.isEmpty()) << r.Err.toStdString();
    // The file messages are joined on after arg() has filled in the paths, so a percent sign in
    // one of them cannot be taken for a place marker. They come from FileCheckText, which keeps
    // the test in step with the player's wording.
    EXPECT_EQ(QString::fromUtf8(r.Out),
              QStringLiteral("ok\t00:00:00.600\tХороший\t%1\n"
                             "partial\t00:00:00.600\tБез звука\t%2\n"
                             "fail\t00:00:00.000\tТекст\t%3\n"
                             "missing\t00:00:00.000\tНет файла\t%4\n"
                             "missing\t00:00:00.000\tПапка\t%5\n"
                             "not-regular\t00:00:00.000\tУстройство\t/dev/null\n")
                              .arg(ok, partial, text, missing, folder)
                      + FileCheckText(partial, TFileVerdict::Unplayable) + "\n"
                      + FileCheckText(text, TFileVerdict::Unplayable) + "\n"
                      + FileCheckText(missing, TFileVerdict::Missing) + "\n"
                      + FileCheckText(folder, TFileVerdict::Missing) + "\n"
                      + FileCheckText("/dev/null", TFileVerdict::NotRegular) + "\n"
                      + "Итог: элементов 6, воспроизводятся 1, сеансов по расписанию 0. "
                        "Проблем: 5.\n");
}

// What the player would make of the list as a whole: no constant-list item left to loop, and
// the scheduled runs that go with the items left out.
TEST_F(CliTest, CheckTellsWhatTheShowLosesWithTheItemsLeftOut)
{
    const QString ok = TestClips::Path(TestClips::TSampleClip::Avi);
    const QString gone = FDir.filePath("gone.avi");
    // The text is taken from the sequencer, so the command is held to the very words the player
    // uses.
    const QString noConstant = TSequencer::NoConstantListText();
    // An inactive constant item plays as a file, yet it does not keep the constant list alive, so
    // that list still has a problem. In the last case the lost runs follow the order of the items,
    // not of the clock: 10:00 comes before 09:00. Two runs of one item share a sentence, and an
    // item without a caption goes by its file name.
    const struct
    {
        const char *Name;
        std::vector<TClip> Clips;
        // The lines after the items' lines.
        QStringList Problems;
        // Holds the middle of the summary line. The number of problems is not written here but
        // taken from the size of Problems, so the two cannot disagree.
        QString Summary;
    } cases[] = {
            {"empty", {}, {noConstant}, "элементов 0, воспроизводятся 0, сеансов по расписанию 0"},
            {"only scheduled",
             {Scheduled("Новости", ok, 9, 1, 0)},
             {noConstant},
             "элементов 1, воспроизводятся 1, сеансов по расписанию 1"},
            {"only an inactive constant",
             {Constant("Заставка", ok, false)},
             {noConstant},
             "элементов 1, воспроизводятся 1, сеансов по расписанию 0"},
            {"the constant one left out",
             {Constant("Заставка", gone), Scheduled("Новости", ok, 9, 1, 0)},
             {FileCheckText(gone, TFileVerdict::Missing), noConstant},
             "элементов 2, воспроизводятся 1, сеансов по расписанию 1"},
            {"scheduled ones left out",
             {Scheduled("Погода", gone, 10, 1, 0),
              Constant("Заставка", ok),
              Scheduled("Новости", gone, 9, 2, 30),
              Scheduled("", gone, 11, 1, 0),
              Scheduled("Реклама", ok, 12, 1, 0)},
             {FileCheckText(gone, TFileVerdict::Missing),
              FileCheckText(gone, TFileVerdict::Missing),
              FileCheckText(gone, TFileVerdict::Missing),
              "Сеанс «Погода» в 10:00:00 не состоится: файл исключен из списка!",
              "Сеансы «Новости» в 09:00:00, 09:30:00 не состоятся: файл исключен из списка!",
              "Сеанс «" + gone + "» в 11:00:00 не состоится: файл исключен из списка!"},
             "элементов 5, воспроизводятся 2, сеансов по расписанию 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun r = RunCli({"check", WriteList("list.apl", c.Clips)});
        EXPECT_EQ(r.Code, 1);
        EXPECT_TRUE(r.Err.isEmpty()) << r.Err.toStdString();
        QStringList lines = QString::fromUtf8(r.Out).split('\n');
        // Splitting text that ends with a line feed leaves an empty last piece, so there are two
        // lines beyond items and problems: the summary and that piece. One item with one problem
        // gives 4. This has to be an ASSERT, since the steps below take lines off the end by
        // position.
        ASSERT_EQ(lines.size(), qsizetype(c.Clips.size() + c.Problems.size()) + 2)
                << r.Out.toStdString();
        EXPECT_TRUE(lines.takeLast().isEmpty()) << "the output ends with a line end";
        EXPECT_EQ(lines.takeLast(),
                  QStringLiteral("Итог: %1. Проблем: %2.").arg(c.Summary).arg(c.Problems.size()));
        // With the empty piece and the summary taken off, what follows the item lines is exactly
        // the list of problems, in order.
        EXPECT_EQ(lines.mid(qsizetype(c.Clips.size())), c.Problems);
    }
}

// The program itself, where the files are checked with the event loop turning and FFmpeg would
// otherwise explain on stderr why it cannot read a file.
TEST_F(CliTest, TheProgramChecksAListQuietly)
{
    const QString ok = TestClips::Path(TestClips::TSampleClip::Avi);
    const QString text = TestClips::Path(TestClips::TSampleClip::TextAvi);
    QProcess p;
    // One clip of the two fails, so the code is 1. The message about its format is part of the
    // report and goes to standard output, which is why standard error must be empty even so.
    p.start(QStringLiteral(SEANSOR_CLI_PATH),
            {"check", WriteList("list.apl", {Constant("a", ok), Constant("b", text)})});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(p.readAllStandardError(), QByteArray());
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
              QStringLiteral("ok\t00:00:00.600\ta\t%1\n"
                             "fail\t00:00:00.000\tb\t%2\n"
                             "Файл \"%2\" неизвестного формата!\n"
                             "Итог: элементов 2, воспроизводятся 1, сеансов по расписанию 0. "
                             "Проблем: 1.\n")
                      .arg(ok, text));

    // The same good clip alone brings the code back to 0, so the 1 above came from the text file.
    p.start(QStringLiteral(SEANSOR_CLI_PATH),
            {"check", WriteList("good.apl", {Constant("a", ok)})});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
}

namespace {

using namespace PlayLogFixture;

// Each test starts with a freshly written log in its own folder, so what one test adds there
// cannot reach another.
class CliPlaysTest : public CliTest
{
protected:
    // The call is qualified because the Write inherited from CliTest, which takes a name and
    // bytes, hides the one in the namespace.
    void SetUp() override { PlayLogFixture::Write(Log()); }
    QString Log() const { return FDir.filePath("report"); }
};

// The records of a CSV text, each record's fields; a record may span lines inside quotes.
QList<QStringList> CsvRecords(const QByteArray &text)
{
    QList<QStringList> records;
    QByteArray record;
    bool quoted = false;
    for (const char c : text) {
        record += c;
        // A quote doubled inside a field flips the flag twice and leaves it as it was, so counting
        // quotes is enough to tell whether a line feed ends the record or belongs to a caption.
        if (c == '"')
            quoted = !quoted;
        if (c == '\n' && !quoted) {
            EXPECT_TRUE(record.endsWith("\r\n")) << record.toStdString();
            const std::optional<QStringList> fields = PlayLog::SplitCsv(record);
            EXPECT_TRUE(fields) << record.toStdString();
            // A record that cannot be split is kept as an empty list, so the records after it hold
            // their places and the comparison with the expected rows still fails.
            records << fields.value_or(QStringList());
            record.clear();
        }
    }
    EXPECT_TRUE(record.isEmpty()) << "the last record ends with its line end";
    return records;
}

QString Number(const std::optional<qint64> &value)
{
    // A missing value becomes an empty field, which keeps a clip without measured lateness apart
    // from one that was 0 ms late.
    return value ? QString::number(*value) : QString();
}

// The order matters beyond the header check: the expected rows are built in it, and the test of
// dates reads the file, kind, planned and playing fields as 1, 2, 3 and 8.
const QStringList CsvHeader = {"caption",
                               "file",
                               "kind",
                               "planned",
                               "completed",
                               "interrupted",
                               "failed",
                               "missed",
                               "playing",
                               "late_median_ms",
                               "late_p95_ms",
                               "late_worst_ms"};

} // namespace

// One day: a line per clip in aligned columns, no value as a dash, then the total.
TEST_F(CliPlaysTest, TheReportIsATableOfClipsAndTheirTotal)
{
    // News is late by 1 to 10 ms: its median is the 5th of ten values, 5, and its 95% mark the
    // 10th, 10. The total ranks all eleven values together rather than combining the rows. The
    // loop has no plan, so the total plan is 10 + 1 = 11, while its 2 whole plays do count in 2 +
    // 10 = 12.
    const TRun r = RunCli({"plays", Log(), "--day", "2026-03-09"});
    EXPECT_EQ(r.Code, 0);
    EXPECT_TRUE(r.Err.isEmpty()) << r.Err.toStdString();
    // 1..10 and -3 ms late: the 6th and the 11th of eleven.
    EXPECT_EQ(QString::fromUtf8(r.Out),
              "Название         Вид         План  Целиком  Прервано  Сбой  Пропущено  Идет  "
              "Опозд. медиана  Опозд. 95%  Опозд. худшее  Файл\n"
              "Заставка старая  цикл           —        2         1     0          0     0  "
              "             —           —              —  /srv/content/intro.avi\n"
              "Новости          расписание    10       10         0     0          0     0  "
              "             5          10             10  /srv/content/news.avi\n"
              "Погода           расписание     1        0         1     0          0     0  "
              "            -3          -3             -3  /srv/content/weather.avi\n"
              "Итого                          11       12         2     0          0     0  "
              "             5          10             10\n");
}

// Every day, read back from the CSV: the clips in their order with their counts and lateness,
// a caption with a comma, quotes and a line break kept whole, and no total.
TEST_F(CliPlaysTest, TheCsvReadsBackAsTheClipsCounts)
{
    // A damaged log line is skipped and counted on standard error. The code stays 0 and the CSV on
    // standard output stays clean enough to be parsed below.
    const TRun r = RunCli({"plays", "--csv", "--since", "2026-03-01", Log()});
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(QString::fromUtf8(r.Err), "Пропущено испорченных строк журнала: 1.\n");
    QList<QStringList> records = CsvRecords(r.Out);
    ASSERT_FALSE(records.isEmpty());
    EXPECT_EQ(records.takeFirst(), CsvHeader);
    QList<QStringList> expected;
    for (const TExpected &e : ExpectedClips()) {
        // A loop play has no planned number, so that field is empty rather than 0, as the dash in
        // the table is.
        const bool scheduled = e.Kind == TPlayKind::Scheduled;
        expected << QStringList{e.Caption,
                                e.File,
                                scheduled ? "scheduled" : "loop",
                                scheduled ? QString::number(e.Planned) : QString(),
                                QString::number(e.Completed),
                                QString::number(e.Interrupted),
                                QString::number(e.Failed),
                                QString::number(e.Missed),
                                QString::number(e.Playing),
                                Number(e.LateMedian),
                                Number(e.LateP95),
                                Number(e.LateWorst)};
    }
    // The whole lists are compared, so a clip too many, one left out or two in the wrong order
    // fails as surely as a wrong count.
    EXPECT_EQ(records, expected);
}

// Which days each choice of dates reads: the news runs planned, the play on screen (started on
// the last day) and the broken line (on the third day) tell them apart.
TEST_F(CliPlaysTest, TheDatesChooseTheDays)
{
    const struct
    {
        // Both ends of a range belong to it: the same date as --since and --until selects what
        // --day does. An open end runs to the first or the last day in the log.
        QStringList Dates;
        // The news has 10 planned runs on the 9th, 11 on the 10th and 1 on the 11th, so each
        // choice of days has its own sum: 21 for the first two, 12 for the last two. The 8th has a
        // log but no news, which gives 0 and is still a success.
        int NewsPlanned;
        int Playing;
        bool Broken;
    } cases[] = {
            {{"--day", "2026-03-09"}, 10, 0, false},
            {{"--day", "2026-03-10"}, 11, 0, true},
            {{"--day", "2026-03-11"}, 1, 1, false},
            {{"--since", "2026-03-09", "--until", "2026-03-10"}, 21, 0, true},
            {{"--since", "2026-03-10", "--until", "2026-03-10"}, 11, 0, true},
            {{"--since", "2026-03-10"}, 12, 1, true},
            {{"--until", "2026-03-09"}, 10, 0, false},
            {{"--until", "2026-03-08"}, 0, 0, false},
            // Days without a file are no plays.
            {{"--since", "2026-01-01", "--until", "2026-03-09"}, 10, 0, false},
            {{"--since", "2026-03-11", "--until", "2026-12-31"}, 1, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Dates.join(' ').toStdString());
        const TRun r = RunCli(QStringList{"plays", Log(), "--csv"} + c.Dates);
        EXPECT_EQ(r.Code, 0);
        EXPECT_EQ(r.Err.contains("Пропущено испорченных строк журнала: 1."), c.Broken)
                << r.Err.toStdString();
        int newsPlanned = 0;
        int playing = 0;
        // The first record is the header and is left out. value() gives an empty string for a
        // field that is not there, and that counts as 0, so a short row makes the sums wrong
        // instead of stopping the test.
        for (const QStringList &row : CsvRecords(r.Out).mid(1)) {
            // The kind is checked as well as the file, so that a loop play of the same file would
            // not be taken for a scheduled one.
            if (row.value(1) == News && row.value(2) == "scheduled")
                newsPlanned += row.value(3).toInt();
            playing += row.value(8).toInt();
        }
        EXPECT_EQ(newsPlanned, c.NewsPlanned);
        EXPECT_EQ(playing, c.Playing);
    }
}

// A folder that is not there, or no day's file in the range, is an error; today is the day
// when no date is given.
TEST_F(CliPlaysTest, NoLogToReportExitsWithOne)
{
    const QString nowhere = FDir.filePath("nowhere");
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // A plain file in place of the folder is answered like a folder that is not there. When the
    // folder exists, the message names the days as they were asked for: one day, both ends, a
    // start alone or an end alone.
    const struct
    {
        QStringList Arguments;
        QString Message;
    } cases[] = {
            {{"plays", nowhere}, "Папка журнала показов \"" + nowhere + "\" не найдена!\n"},
            {{"plays", Write("file", "x"), "--day", "2026-03-09"},
             "Папка журнала показов \"" + FDir.filePath("file") + "\" не найдена!\n"},
            {{"plays", Log(), "--day", "2026-03-12"},
             "В папке \"" + Log() + "\" нет журнала показов за 2026-03-12!\n"},
            {{"plays", Log(), "--since", "2026-03-12", "--until", "2026-03-20"},
             "В папке \"" + Log() + "\" нет журнала показов за 2026-03-12 — 2026-03-20!\n"},
            {{"plays", Log(), "--since", "2026-03-12"},
             "В папке \"" + Log() + "\" нет журнала показов с 2026-03-12!\n"},
            {{"plays", Log(), "--until", "2026-03-07"},
             "В папке \"" + Log() + "\" нет журнала показов по 2026-03-07!\n"},
            {{"plays", Log()}, "В папке \"" + Log() + "\" нет журнала показов за " + today + "!\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const TRun r = RunCli(c.Arguments);
        EXPECT_EQ(r.Code, 1);
        EXPECT_EQ(QString::fromUtf8(r.Err), c.Message);
        // With --csv or without it, an empty report could be mistaken for a day without plays;
        // here standard output stays empty and the code is 1.
        EXPECT_TRUE(r.Out.isEmpty());
    }
}

TEST_F(CliPlaysTest, UsageErrorsExitWithTwo)
{
    const struct
    {
        QStringList Arguments;
        // Holds the start of the message after the program name. The comparison is by prefix,
        // because more of the message and the usage text follow it.
        const char *Problem;
    } cases[] = {
            {{"--day", "2026-03-09", "--since", "2026-03-01"}, "--day не задается вместе с"},
            {{"--until", "2026-03-10", "--day", "2026-03-09"}, "--day не задается вместе с"},
            {{"--since", "2026-03-10", "--until", "2026-03-09"}, "--since позже --until"},
            {{"--day", "2026-02-30"}, "неверная дата \"2026-02-30\""},
            {{"--day", "2026-3-9"}, "неверная дата \"2026-3-9\""},
            {{"--since", "09.03.2026"}, "неверная дата \"09.03.2026\""},
            {{"--until", ""}, "неверная дата \"\""},
            {{"--day"}, "после --day нужна дата ГГГГ-ММ-ДД"},
            {{"--week", "2026-03-09"}, "неизвестный ключ \"--week\""},
            {{"other"}, "нужна не более чем одна папка журнала"},
    };
    for (const auto &c : cases) {
        const QStringList arguments = QStringList{"plays", Log()} + c.Arguments;
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const TRun r = RunCli(arguments);
        EXPECT_EQ(r.Code, 2);
        EXPECT_TRUE(r.Err.startsWith(("seansor-cli: " + QString::fromUtf8(c.Problem)).toUtf8()))
                << r.Err.toStdString();
        EXPECT_TRUE(r.Err.contains("seansor-cli plays [ПАПКА]")) << "usage is shown";
        EXPECT_TRUE(r.Out.isEmpty());
    }
}

// The program itself, on the report folder the player uses by default and today's plays.
TEST_F(CliPlaysTest, TheProgramReportsTodayFromTheDefaultFolder)
{
    const QDate today = QDate::currentDate();
    // The program looks for seansor under the state folder of the environment, so this path has to
    // match the XDG_STATE_HOME set below.
    const QString folder = FDir.filePath("state/seansor");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Yesterday's file sits beside today's with the same clip under another caption. If the
    // default took in more than today, its row would show up in the report.
    for (const QDate &day : {today.addDays(-1), today}) {
        const QString caption = day == today ? "Сегодня" : "Вчера";
        // The date as first argument selects the play record of the log fixture, not the playlist
        // item of the same name above. The last value, 42, is the lateness in milliseconds; with a
        // single play it is the median, the 95% mark and the worst at once.
        WriteFile(folder + "/" + PlayLog::FileName(day),
                  Lines({Scheduled(day, 10 * 3600, TPlayEnd::Completed, caption, News, 42)}));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The variable is changed in the child's environment alone, which keeps the test away from the
    // real log of whoever runs it.
    environment.insert("XDG_STATE_HOME", FDir.filePath("state"));
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(SEANSOR_CLI_PATH), {"plays"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    // The four pieces are the header, today's clip, the total and the empty rest after the last
    // line feed. A row for yesterday would make it five. The lines are read by index below, so a
    // wrong number must end the test here.
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("Название  Вид")) << lines[0].toStdString();
    EXPECT_EQ(lines[1],
              "Сегодня   расписание     1        1         0     0          0     0  "
              "            42          42             42  "
                      + News);
    EXPECT_TRUE(lines[2].startsWith("Итого")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].isEmpty()) << "LF line ends, the last line ended";
}
