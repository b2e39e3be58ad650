/*
 * Checks the writer that keeps the play log and its side files in a folder. Calls such as Append,
 * SetPlaying and Touch hand work to the writing thread, so the tests call Flush, which waits up to
 * the given milliseconds and tells whether all of it was written, before they read the files back.
 * A new writer on the same folder stands for the next run of the program: several tests leave
 * files behind, by an earlier writer or by hand, and check what the next one makes of them.
 */
#include "CoreEventLoop.h"
#include "QtPrinters.h"
#include "schedule/ReportWriter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <QFileInfo>

#include <atomic>
#include <functional>
#include <thread>

namespace {

class ReportWriterTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }

    // Starts at 07:00:00.005 UTC with an offset of three hours, which is 10:00:00.005 local time
    // on the fixture's Day, so the record's own date agrees with the day the tests pass to Append.
    static TPlayRecord Play(const QString &caption, TPlayEnd end = TPlayEnd::Completed)
    {
        TPlayRecord r;
        r.StartedUtc = QDateTime(QDate(2026, 12, 14), QTime(7, 0, 0, 5), QTimeZone::utc());
        r.UtcOffsetSecs = 3 * 3600;
        r.End = end;
        r.Caption = caption;
        r.File = "/srv/" + caption + ".avi";
        return r;
    }
    QString Path(const QString &name) const { return Dir.filePath(name); }
    // A file that cannot be opened reads as empty, so a missing file shows up as a failed
    // comparison of content rather than as an error of its own.
    QByteArray Read(const QString &name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Reduces a file to "caption:end" in the order of its lines, so one comparison checks which
    // plays were written, how they ended, their order and that none is doubled.
    QStringList Captions(const QString &name) const
    {
        QStringList captions;
        for (const TPlayRecord &r : PlayLog::ParseText(Read(name)))
            captions << r.Caption + ":" + PlayLog::EndText(r.End);
        return captions;
    }

    // Declared first, so the application object exists before the other members and outlives them;
    // the writers are locals of the tests and are gone before it.
    TCoreTestApp App;
    QTemporaryDir Dir;
    const QDate Day{2026, 12, 14};
    const QString DayFile = PlayLog::FileName(QDate(2026, 12, 14));
};

TEST_F(ReportWriterTest, LinesGoToTheirDaysFileWithOneHeaderAcrossRuns)
{
    {
        TReportWriter writer(Path("report"), 90);
        writer.Append(Play("one"), Day);
        writer.Append(Play("two"), Day);
        writer.Append(Play("next day"), Day.addDays(1));
        ASSERT_TRUE(writer.Flush(5000));
    }
    {
        // The file already exists for this writer, so it must add its line after the old ones
        // without a second header.
        TReportWriter writer(Path("report"), 90);
        writer.Append(Play("three"), Day);
        ASSERT_TRUE(writer.Flush(5000));
    }
    const QByteArray text = Read("report/" + DayFile);
    EXPECT_TRUE(text.startsWith(PlayLog::Header()));
    // Counts a column name of the header, which would appear twice if the second run had written
    // the header again.
    EXPECT_EQ(text.count("started_utc"), 1);
    EXPECT_EQ(Captions("report/" + DayFile),
              QStringList({"one:completed", "two:completed", "three:completed"}));
    EXPECT_EQ(Captions("report/" + PlayLog::FileName(Day.addDays(1))),
              QStringList{"next day:completed"});
}

TEST_F(ReportWriterTest, ALineCutOffByAPowerCutIsRemovedBeforeTheNextOne)
{
    QDir().mkpath(Path("report"));
    QFile file(Path("report/" + DayFile));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray whole = PlayLog::Line(Play("whole"));
    // The last line is cut after 20 bytes and has no line end. Appending straight after it would
    // join the next play to the remains and spoil both.
    file.write(PlayLog::Header() + whole + PlayLog::Line(Play("cut")).left(20));
    file.close();
    TReportWriter writer(Path("report"), 90);
    writer.Append(Play("after"), Day);
    ASSERT_TRUE(writer.Flush(5000));
    // Compared byte for byte: the remains must be gone, not just closed with a line end, and the
    // whole line before them kept.
    EXPECT_EQ(Read("report/" + DayFile), PlayLog::Header() + whole + PlayLog::Line(Play("after")));
}

TEST_F(ReportWriterTest, APlayInProgressWhenTheRunWasKilledIsRecordedOnceAsAborted)
{
    {
        TReportWriter writer(Path("report"), 90);
        writer.Append(Play("ended"), Day);
        // No day is passed here, so the next run has to find the day's file from the record
        // itself.
        writer.SetPlaying(Play("on screen", TPlayEnd::Playing));
        ASSERT_TRUE(writer.Flush(5000));
        EXPECT_EQ(Captions("report/playing.csv"), QStringList{"on screen:playing"});
        // Killed: nothing more is written.
    }
    // Starting a writer is enough to settle the play left behind, with nothing appended. The first
    // pass moves it into its day as aborted and removes "playing.csv"; the second finds nothing
    // left and must not add it again.
    for (int run = 0; run < 2; ++run) {
        TReportWriter writer(Path("report"), 90);
        ASSERT_TRUE(writer.Flush(5000));
        EXPECT_EQ(Captions("report/" + DayFile),
                  QStringList({"ended:completed", "on screen:aborted"}))
                << "run " << run;
        EXPECT_FALSE(QFile::exists(Path("report/playing.csv")));
    }
    // A play that ends the clean way leaves no play in progress behind.
    {
        TReportWriter writer(Path("report"), 90);
        writer.SetPlaying(Play("next", TPlayEnd::Playing));
        // Lets the play go before its line is appended. Were "playing.csv" still there, the writer
        // started below would have a play to settle.
        writer.SetPlaying(std::nullopt);
        writer.Append(Play("next"), Day);
        ASSERT_TRUE(writer.Flush(5000));
    }
    TReportWriter writer(Path("report"), 90);
    ASSERT_TRUE(writer.Flush(5000));
    EXPECT_EQ(Captions("report/" + DayFile),
              QStringList({"ended:completed", "on screen:aborted", "next:completed"}));
}

TEST_F(ReportWriterTest, APlayKilledAfterItsLineButBeforeItWasLetGoIsNotWrittenTwice)
{
    QDir().mkpath(Path("report"));
    // The same play in both files: completed in its day's file, still playing in the other. The
    // starting writer has to see that they are one play, although the ends differ, and drop the
    // second without an "aborted" line.
    for (const QString &name : {DayFile, QString("playing.csv")}) {
        QFile file(Path("report/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(PlayLog::Header()
                   + PlayLog::Line(Play(
                           "ended", name == DayFile ? TPlayEnd::Completed : TPlayEnd::Playing)));
    }
    TReportWriter writer(Path("report"), 90);
    ASSERT_TRUE(writer.Flush(5000));
    EXPECT_EQ(Captions("report/" + DayFile), QStringList{"ended:completed"});
    EXPECT_FALSE(QFile::exists(Path("report/playing.csv")));
}

TEST_F(ReportWriterTest, ADiskThatIsFullIsToldOnceAndTheLinesWaitForIt)
{
    QDir().mkpath(Path("report"));
    // Every write to /dev/full fails with "no space left".
    ASSERT_TRUE(QFile::link("/dev/full", Path("report/" + DayFile)));
    TReportWriter writer(Path("report"), 90);
    QStringList told;
    QObject::connect(&writer, &TReportWriter::Problem, [&](const QString &m) { told << m; });
    writer.Append(Play("one"), Day);
    writer.Append(Play("two"), Day);
    // The problem arrives as a signal, so events are turned until it has come.
    ASSERT_TRUE(TurnEventsUntil([&] { return !told.isEmpty(); }));
    // Flush gives up after its 200 ms and returns false, as both lines are still waiting.
    EXPECT_FALSE(writer.Flush(200));
    EXPECT_TRUE(told[0].contains("не записываются")) << told[0].toStdString();

    // Removes the link, not the device, so the next attempt can create an ordinary file.
    ASSERT_TRUE(QFile::remove(Path("report/" + DayFile)));
    // The writer tries again after RetryMSecs, so the wait has to be longer than that.
    ASSERT_TRUE(writer.Flush(TReportWriter::RetryMSecs + 3000));
    // The condition never holds, so this turns events for the full 700 ms and gives a repeated
    // message time to arrive before the count is checked.
    TurnEventsUntil([] { return false; }, 700);
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(Captions("report/" + DayFile), QStringList({"one:completed", "two:completed"}));
}

TEST_F(ReportWriterTest, DaysOlderThanKeptAreDeletedAndNothingElse)
{
    QDir().mkpath(Path("report"));
    // The files are dated from the real current date instead of the fixture's fixed Day. With 90
    // days kept, the file 91 days old goes and the one exactly 90 days old stays; "plays-old.csv"
    // has a similar name but no date, so it stays too.
    const QDate today = QDate::currentDate();
    for (const QString &name : {PlayLog::FileName(today.addDays(-91)),
                                PlayLog::FileName(today.addDays(-90)),
                                PlayLog::FileName(today.addDays(-1)),
                                QString("status.json"),
                                QString("plays-old.csv")}) {
        QFile file(Path("report/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TReportWriter writer(Path("report"), 90);
    writer.Append(Play("today"), today);
    ASSERT_TRUE(writer.Flush(5000));
    QStringList left = QDir(Path("report")).entryList(QDir::Files);
    // Both lists are sorted the same way, so the order in which the folder is listed does not
    // matter.
    left.sort();
    QStringList expected{PlayLog::FileName(today.addDays(-90)),
                         PlayLog::FileName(today.addDays(-1)),
                         PlayLog::FileName(today),
                         "plays-old.csv",
                         "status.json"};
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST_F(ReportWriterTest, AMissedRunIsWrittenOnlyWhenItsDayHasNoLineForItsSecond)
{
    // Makes a scheduled run; the second is counted from midnight, so 36005 is 10:00:05.
    auto run = [](const QString &caption, int second, TPlayEnd end) {
        TPlayRecord r = Play(caption, end);
        r.Kind = TPlayKind::Scheduled;
        r.PlannedSecond = second;
        return r;
    };
    {
        // A run played in an earlier run of the program.
        TReportWriter writer(Path("report"), 90);
        writer.Append(run("played", 36005, TPlayEnd::Completed), Day);
        ASSERT_TRUE(writer.Flush(5000));
    }
    TReportWriter writer(Path("report"), 90);
    // This writer never appended that run itself; it can know of it from the day's file alone.
    writer.AppendMissed(run("played", 36005, TPlayEnd::Missed), Day);
    writer.AppendMissed(run("gone", 36065, TPlayEnd::Missed), Day);
    // The repeat is dropped although the first may still be waiting to be written.
    writer.AppendMissed(run("gone", 36065, TPlayEnd::Missed), Day);
    // A line given to Append counts as well: the missed run after it has the same second and is
    // left out, so "failed" stays as the run's one end.
    writer.Append(run("failed", 36125, TPlayEnd::Failed), Day);
    writer.AppendMissed(run("failed", 36125, TPlayEnd::Missed), Day);
    // The same second on another day is that day's own.
    writer.AppendMissed(run("gone", 36065, TPlayEnd::Missed), Day.addDays(1));
    ASSERT_TRUE(writer.Flush(5000));
    EXPECT_EQ(Captions("report/" + DayFile),
              QStringList({"played:completed", "gone:missed", "failed:failed"}));
    EXPECT_EQ(Captions("report/" + PlayLog::FileName(Day.addDays(1))),
              QStringList({"gone:missed"}));
}

TEST_F(ReportWriterTest, FilesAreReplacedWholeTouchedAndFollowTheFolderWhenItMoves)
{
    TReportWriter writer(Path("report"), 90);
    // Made on the writing thread; a newer content still waiting replaces an older one.
    std::atomic_bool onAnotherThread = false;
    const std::thread::id gui = std::this_thread::get_id();
    // The content is made by a function that runs later on the writing thread, so what it captures
    // by reference must live until the Flush below. The flag is atomic because the two threads
    // share it.
    writer.ReplaceFile("status.json", [&] {
        onAnotherThread = std::this_thread::get_id() != gui;
        return QByteArray("{\"n\": 1}");
    });
    ASSERT_TRUE(writer.Flush(5000));
    EXPECT_TRUE(onAnotherThread);
    EXPECT_EQ(Read("report/status.json"), "{\"n\": 1}");
    // Whether or not the first content ever reaches the disk, the file must end up with the last
    // one given.
    writer.ReplaceFile("status.json", [] { return QByteArray("{\"n\": 2}"); });
    writer.ReplaceFile("status.json", [] { return QByteArray("{\"n\": 3}"); });
    writer.Touch("heartbeat");
    ASSERT_TRUE(writer.Flush(5000));
    EXPECT_EQ(Read("report/status.json"), "{\"n\": 3}");
    // No temporary file may stay behind once the content is in place.
    EXPECT_FALSE(QFile::exists(Path("report/status.json.tmp")));
    const QDateTime touched = QFileInfo(Path("report/heartbeat")).lastModified();
    ASSERT_TRUE(touched.isValid());
    {
        // Sets the file's time back by two minutes, so the second Touch shows without waiting for
        // the clock. The file has to be open for its time to be set, and ReadWrite leaves the
        // content as it is.
        QFile aged(Path("report/heartbeat"));
        ASSERT_TRUE(aged.open(QIODevice::ReadWrite));
        ASSERT_TRUE(aged.setFileTime(touched.addSecs(-120), QFileDevice::FileModificationTime));
    }
    // Makes sure the ageing took effect; otherwise the check after the next Touch would pass even
    // if Touch did nothing.
    ASSERT_LT(QFileInfo(Path("report/heartbeat")).lastModified(), touched);
    writer.Touch("heartbeat");
    ASSERT_TRUE(writer.Flush(5000));
    EXPECT_GE(QFileInfo(Path("report/heartbeat")).lastModified(), touched);

    // The new folder is reported at once and does not exist yet; the writes after the move have to
    // create it.
    writer.MoveTo(Path("elsewhere"));
    EXPECT_EQ(writer.Folder(), Path("elsewhere"));
    writer.Append(Play("moved"), Day);
    writer.Touch("heartbeat");
    ASSERT_TRUE(writer.Flush(5000));
    EXPECT_EQ(Captions("elsewhere/" + DayFile), QStringList{"moved:completed"});
    EXPECT_TRUE(QFile::exists(Path("elsewhere/heartbeat")));
    // No play was appended before the move, so a day's file in the old folder would mean the line
    // went to the wrong place.
    EXPECT_FALSE(QFile::exists(Path("report/" + DayFile)));
}

} // namespace
