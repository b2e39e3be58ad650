/*
 * Runs TPlayLogWriter on real files in a temporary folder, where each new writer on the same
 * folder plays the part of another run of the player. Append and SetPlaying hand over work, and
 * Flush waits a limited time and tells whether it is done, so the tests flush before they read the
 * files. What an earlier run may leave behind, such as half a line, a play in progress or old
 * days, is put on disk first to see what the next writer makes of it.
 */
#include "CoreEventLoop.h"
#include "QtPrinters.h"
#include "schedule/PlayLogWriter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives each test an empty folder of its own, deleted with the fixture. A failed ASSERT in SetUp
// keeps the test body from running without that folder.
class PlayLogWriterTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }

    // Every record starts at the same instant, 10:00:00.005 local time on the 14th, so records
    // differ only by caption, file and end.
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
    // A file that cannot be opened reads as empty, so a missing log shows up as a failed
    // comparison.
    QByteArray Read(const QString &name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Gives each play as caption and end, such as "one:completed". Broken lines are dropped
    // without a word here, so a test that cares about leftover bytes has to compare Read instead.
    QStringList Captions(const QString &name) const
    {
        QStringList captions;
        for (const TPlayRecord &r : PlayLog::ParseText(Read(name)))
            captions << r.Caption + ":" + PlayLog::EndText(r.End);
        return captions;
    }

    TCoreTestApp App;
    QTemporaryDir Dir;
    const QDate Day{2026, 12, 14};
    const QString DayFile = PlayLog::FileName(QDate(2026, 12, 14));
};

TEST_F(PlayLogWriterTest, LinesGoToTheirDaysFileWithOneHeaderAcrossRuns)
{
    {
        // The folder does not exist yet, so the writer has to make it.
        TPlayLogWriter writer(Path("report"), 90);
        writer.Append(Play("one"), Day);
        writer.Append(Play("two"), Day);
        // This record also starts on the 14th, yet it is expected in the next day's file: the day
        // passed to Append picks the file, not the start time.
        writer.Append(Play("next day"), Day.addDays(1));
        ASSERT_TRUE(writer.Flush(5000));
    }
    {
        TPlayLogWriter writer(Path("report"), 90);
        writer.Append(Play("three"), Day);
        ASSERT_TRUE(writer.Flush(5000));
    }
    const QByteArray text = Read("report/" + DayFile);
    EXPECT_TRUE(text.startsWith(PlayLog::Header()));
    EXPECT_EQ(text.count("started_utc"), 1);
    EXPECT_EQ(Captions("report/" + DayFile),
              QStringList({"one:completed", "two:completed", "three:completed"}));
    EXPECT_EQ(Captions("report/" + PlayLog::FileName(Day.addDays(1))),
              QStringList{"next day:completed"});
}

TEST_F(PlayLogWriterTest, ALineCutOffByAPowerCutIsRemovedBeforeTheNextOne)
{
    QDir().mkpath(Path("report"));
    QFile file(Path("report/" + DayFile));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray whole = PlayLog::Line(Play("whole"));
    // The first 20 bytes have no line end, so a line appended right behind them would merge with
    // the stub and be lost as well.
    file.write(PlayLog::Header() + whole + PlayLog::Line(Play("cut")).left(20));
    file.close();
    TPlayLogWriter writer(Path("report"), 90);
    writer.Append(Play("after"), Day);
    ASSERT_TRUE(writer.Flush(5000));
    EXPECT_EQ(Read("report/" + DayFile), PlayLog::Header() + whole + PlayLog::Line(Play("after")));
}

TEST_F(PlayLogWriterTest, APlayInProgressWhenTheRunWasKilledIsRecordedOnceAsAborted)
{
    {
        TPlayLogWriter writer(Path("report"), 90);
        writer.Append(Play("ended"), Day);
        writer.SetPlaying(Play("on screen", TPlayEnd::Playing));
        ASSERT_TRUE(writer.Flush(5000));
        EXPECT_EQ(Captions("report/playing.csv"), QStringList{"on screen:playing"});
        // Killed: nothing more is written.
    }
    // Nothing is appended in these runs: the writer finds playing.csv by itself, adds the play to
    // its day's file as aborted and removes playing.csv. The second run shows that this happens
    // once.
    for (int run = 0; run < 2; ++run) {
        TPlayLogWriter writer(Path("report"), 90);
        ASSERT_TRUE(writer.Flush(5000));
        EXPECT_EQ(Captions("report/" + DayFile),
                  QStringList({"ended:completed", "on screen:aborted"}))
                << "run " << run;
        EXPECT_FALSE(QFile::exists(Path("report/playing.csv")));
    }
    // A play that ends the clean way leaves no play in progress behind.
    {
        TPlayLogWriter writer(Path("report"), 90);
        writer.SetPlaying(Play("next", TPlayEnd::Playing));
        // Letting the play go must also take away its playing.csv, or the writer below would add
        // an aborted line beside the completed one.
        writer.SetPlaying(std::nullopt);
        writer.Append(Play("next"), Day);
        ASSERT_TRUE(writer.Flush(5000));
    }
    TPlayLogWriter writer(Path("report"), 90);
    ASSERT_TRUE(writer.Flush(5000));
    EXPECT_EQ(Captions("report/" + DayFile),
              QStringList({"ended:completed", "on screen:aborted", "next:completed"}));
}

TEST_F(PlayLogWriterTest, APlayKilledAfterItsLineButBeforeItWasLetGoIsNotWrittenTwice)
{
    QDir().mkpath(Path("report"));
    // Both files hold the same play with the same start and file, completed in the day's log but
    // still playing in playing.csv. The line already in the log has to win, and the leftover is
    // only removed.
    for (const QString &name : {DayFile, QString("playing.csv")}) {
        QFile file(Path("report/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(PlayLog::Header()
                   + PlayLog::Line(Play(
                           "ended", name == DayFile ? TPlayEnd::Completed : TPlayEnd::Playing)));
    }
    TPlayLogWriter writer(Path("report"), 90);
    ASSERT_TRUE(writer.Flush(5000));
    EXPECT_EQ(Captions("report/" + DayFile), QStringList{"ended:completed"});
    EXPECT_FALSE(QFile::exists(Path("report/playing.csv")));
}

TEST_F(PlayLogWriterTest, ADiskThatIsFullIsToldOnceAndTheLinesWaitForIt)
{
    QDir().mkpath(Path("report"));
    // Every write to /dev/full fails with "no space left".
    ASSERT_TRUE(QFile::link("/dev/full", Path("report/" + DayFile)));
    TPlayLogWriter writer(Path("report"), 90);
    QStringList told;
    QObject::connect(&writer, &TPlayLogWriter::Problem, [&](const QString &m) { told << m; });
    writer.Append(Play("one"), Day);
    writer.Append(Play("two"), Day);
    // The problem is awaited by turning the event loop. Flush then returns false, as both lines
    // are still waiting to be written.
    ASSERT_TRUE(TurnEventsUntil([&] { return !told.isEmpty(); }));
    EXPECT_FALSE(writer.Flush(200));
    EXPECT_TRUE(told[0].contains("не записывается")) << told[0].toStdString();

    // This removes the link, not the device it points to, so the next attempt can create an
    // ordinary file under that name.
    ASSERT_TRUE(QFile::remove(Path("report/" + DayFile)));
    // The wait leaves room for a whole pause between attempts, plus three seconds for the writing
    // itself.
    ASSERT_TRUE(writer.Flush(TPlayLogWriter::RetryMSecs + 3000));
    // The condition is never met, so events turn for the full 700 ms. A second message would have
    // time to arrive and spoil the count below.
    TurnEventsUntil([] { return false; }, 700);
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(Captions("report/" + DayFile), QStringList({"one:completed", "two:completed"}));
}

TEST_F(PlayLogWriterTest, DaysOlderThanKeptAreDeletedAndNothingElse)
{
    QDir().mkpath(Path("report"));
    const QDate today = QDate::currentDate();
    // With 90 days kept, the file of 91 days ago goes and the one of exactly 90 days ago stays.
    // The last two names are not those of a day's log, so their age must not matter.
    for (const QString &name : {PlayLog::FileName(today.addDays(-91)),
                                PlayLog::FileName(today.addDays(-90)),
                                PlayLog::FileName(today.addDays(-1)),
                                QString("status.json"),
                                QString("plays-old.csv")}) {
        QFile file(Path("report/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TPlayLogWriter writer(Path("report"), 90);
    writer.Append(Play("today"), today);
    ASSERT_TRUE(writer.Flush(5000));
    QStringList left = QDir(Path("report")).entryList(QDir::Files);
    left.sort();
    QStringList expected{PlayLog::FileName(today.addDays(-90)),
                         PlayLog::FileName(today.addDays(-1)),
                         PlayLog::FileName(today),
                         "plays-old.csv",
                         "status.json"};
    expected.sort();
    EXPECT_EQ(left, expected);
}

} // namespace
